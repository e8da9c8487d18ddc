// The machine's text console as the core sees it. The printing services and the
// machine's own lines (faults, the end message) go through here to whatever sink
// the program installs: standard output when run headless, a recorder in tests.
// Texts are GB2312 bytes.
#pragma once

#include <string>
#include <string_view>

class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void Write(std::string_view text) = 0;
    // Clear the console and put the cursor at the top left.
    virtual void ClearHome() = 0;
};

// Installs a sink (nullptr: text is dropped) and returns the previous one.
ConsoleSink* SetConsoleSink(ConsoleSink* sink);

void ConsoleWrite(std::string_view text);
void ConsoleClearHome();

// A UTF-8 text of our own in the console's GB2312.
std::string ConsoleText(std::string_view utf8);
