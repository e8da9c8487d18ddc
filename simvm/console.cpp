#include "console.h"

#include "platform/gb2312.h"

#include <utility>

namespace {
ConsoleSink* Sink = nullptr;
}

ConsoleSink* SetConsoleSink(ConsoleSink* sink) {
    return std::exchange(Sink, sink);
}

void ConsoleWrite(std::string_view text) {
    if (Sink) Sink->Write(text);
}

void ConsoleClearHome() {
    if (Sink) Sink->ClearHome();
}

std::string ConsoleText(std::string_view utf8) {
    std::string gb;
    utf8_to_gb2312(utf8, gb);
    return gb;
}
