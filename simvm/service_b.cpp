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
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <cstdio>
#include <cstring>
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

const ServiceBHandler kServicesB[kServiceBCount] = {
    WriteIntegerLine,       // 0
    WriteString<true>,      // 1
    WriteString<false>,     // 2
    WriteInteger,           // 3
    WriteCharacter,         // 4
    WriteFloat,             // 5
    Nothing,                // 6
    Nothing,                // 7
    Nothing,                // 8
    WriteMessageLine,       // 9 a message line on standard output
    ServiceReadInteger,     // 10 read a line as an integer
    ServiceReadString,      // 11 read a line into a dynamic string
    ServiceReadFloat,       // 12 read a line as a float
    ServiceDataInteger,     // 13 next integer of the data area
    ServiceDataString,      // 14 next string of the data area
    ServiceDataInteger,     // 15 next float of the data area
    ServiceSetScreenSize,   // 16 set the screen size
    ServiceSurfaceCreate,   // 17 create a surface
    ServiceSurfaceDestroy,  // 18 destroy a surface
    ServiceLoadPicture,     // 19 load a picture
    ServiceDrawPicture,     // 20 draw a picture
    ServiceSurfaceToScreen, // 21 copy a surface to the screen
    ServiceSurfaceCopy,     // 22 copy a surface to a surface
    ServiceFillRectangle,   // 23 fill a rectangle
    ServiceSetPixel,        // 24 set a pixel
    ServiceGetPixel,        // 25 read a pixel
    ServiceDeletePicture,   // 26 delete a picture
    Pause,                  // 27
    Nothing,                // 28
    Nothing,                // 29
    Nothing,                // 30
    Nothing,                // 31
    SeedRandom,             // 32
    NextRandom,             // 33
    ServiceKeyHeld,         // 34 key held down
    ServiceConsoleClear,    // 35 clear the console
    ServiceCursorByCell,    // 36 text cursor by column and row
    ServiceConsoleColours,  // 37 console colours
    ServiceConsoleFont,     // 38 console font
    ServiceWaitKeyOrClick,  // 39 wait for a key or a click
    ServicePictureWidth,    // 40 picture width
    ServicePictureHeight,   // 41 picture height
    ServiceCursorByPixel,   // 42 text cursor by pixel
    ServiceRectangleCopy,   // 43 copy a rectangle between surfaces
    ServiceBackgroundMode,  // 44 text background mode
    ServiceNextKeyString,   // 45 next key into a dynamic string
    ServiceNextKey,         // 46 next key
    Nothing,                // 47
    ServiceFileOpen,        // 48 open a file
    ServiceFileClose,       // 49 close a file
    ServiceFileRead,        // 50 read from a file
    ServiceFileWrite,       // 51 write to a file
    ServiceFileEnd,         // 52 end of file
    ServiceFileLength,      // 53 file length
    ServiceFilePosition,    // 54 file position
    ServiceFileSeek,        // 55 set the file position
    Nothing,                // 56
    Nothing,                // 57
    Nothing,                // 58
    Nothing,                // 59
    Nothing,                // 60
    Nothing,                // 61
    Nothing,                // 62
    Nothing,                // 63
    ServiceSetPen,          // 64 set a pen
    ServicePenValue,        // 65 store a pen value
    ServiceMovePen,         // 66 move a pen
    ServicePenLine,         // 67 draw a line
    ServicePenRectangle,    // 68 draw a rectangle outline
    ServicePenCircle,       // 69 draw a circle outline
    Nothing,                // 70
    Nothing,                // 71
};

} // namespace

PauseHandler SetPauseHandler(PauseHandler handler) {
    PauseHandler previous = g_pause;
    g_pause = handler ? handler : sleep_milliseconds;
    return previous;
}

void ServiceB(uint32_t number, uint32_t argument) {
    if (number < kServiceBCount) kServicesB[number](argument);
}
