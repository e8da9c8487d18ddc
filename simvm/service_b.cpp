// Service group B: the dispatcher of numbers 0-71. The console, key, file,
// data-area, surface, picture and pen services live with their concerns.
#include "simvm/services.h"

#include "platform/gb2312.h"
#include "platform/sleep_time.h"
#include "simvm/console.h"
#include "simvm/data_files.h"
#include "simvm/event_queue.h"
#include "simvm/machine.h"
#include "simvm/pens.h"
#include "simvm/pictures.h"
#include "simvm/program_end.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

using ServiceBHandler = void (*)(uint32_t argument);

void Nothing(uint32_t) {}

void WriteFormatted(const char* format, auto value) {
    char text[64];
    int n = std::snprintf(text, sizeof text, format, value);
    if (n < 0) return;
    if (size_t(n) < sizeof text) {
        ConsoleWrite(std::string_view(text, size_t(n)));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, value);
    ConsoleWrite(std::string_view(big.data(), size_t(n)));
}

void WriteIntegerLine(uint32_t argument) {
    WriteFormatted("%d\r\n", int32_t(argument));
}
void WriteInteger(uint32_t argument) {
    WriteFormatted("%d", int32_t(argument));
}

void WriteCharacter(uint32_t argument) {
    char c = char(argument);
    ConsoleWrite(std::string_view(&c, 1));
}

void WriteFloat(uint32_t argument) {
    float f;
    std::memcpy(&f, &argument, 4);
    WriteFormatted("%f", double(f));
}

// 1 and 2: the string, then a line end or an empty second write.
template <bool LineEnd>
void WriteString(uint32_t argument) {
    if (argument == 0) {
        ReportServiceError(202);
        return;
    }
    if (StringRef s = ResolveString(argument))
        ConsoleWrite(std::string_view(reinterpret_cast<const char*>(s.Text), s.Length));
    ConsoleWrite(LineEnd ? "\r\n" : "");
}

// 9: a message line, outside the LCD: Quillo's XPRINT, which halden shows in its
// message line. The text and a line end go to standard output.
void WriteMessageLine(uint32_t argument) {
    StringRef s = ResolveString(argument);
    std::string line =
        s ? gb2312_to_utf8_lossy(std::string_view(reinterpret_cast<const char*>(s.Text), s.Length))
          : std::string();
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

PauseHandler g_pause = sleep_milliseconds;

void Pause(uint32_t) {
    g_pause(Machine.R[7]);
}

void SeedRandom(uint32_t) {
    Machine.Random.seed(Machine.R[7]);
}

// A modulus of 0 has no remainder: R7 stays as it is.
void NextRandom(uint32_t) {
    int32_t modulus = int32_t(Machine.R[7]);
    if (modulus != 0) Machine.R[7] = uint32_t(Machine.Random.next() % modulus);
}

constexpr ServiceBHandler WriteStringLine = WriteString<true>;
constexpr ServiceBHandler WriteStringAlone = WriteString<false>;

// Made from the service list; the numbers it leaves out do nothing.
constexpr std::array<ServiceBHandler, kServiceBCount> MakeServicesB() {
    std::array<ServiceBHandler, kServiceBCount> table{};
    table.fill(Nothing);
#define SIMVM_SERVICE_B(number, name, handler) table[number] = handler;
    ZQ_SERVICES_B(SIMVM_SERVICE_B)
#undef SIMVM_SERVICE_B
    return table;
}
constexpr std::array<ServiceBHandler, kServiceBCount> kServicesB = MakeServicesB();

} // namespace

PauseHandler SetPauseHandler(PauseHandler handler) {
    PauseHandler previous = g_pause;
    g_pause = handler ? handler : sleep_milliseconds;
    return previous;
}

// Memory refused anywhere inside a service fails that service alone: the
// program finds the registers as the service left them (R7 at -1 for the
// creating ones, which set it first) and goes on.
void ServiceB(uint32_t number, uint32_t argument) {
    if (number >= kServiceBCount) return;
    try {
        kServicesB[number](argument);
    } catch (const std::bad_alloc&) {
    }
}
