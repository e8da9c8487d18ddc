// Running a device program without companions or windows: the console goes to
// standard output, scripted keys stand in for the user, the last frame can be
// saved as PNG.
#pragma once

#include <string>

struct HeadlessOptions {
    std::string Program;
    std::string Keys;
    std::string Screen; // PNG of the last frame; empty: none
    double Timeout = 0; // seconds; 0: none
};

// Console text on standard output as UTF-8 lines (the window program echoes
// its console there too).
void InstallStdoutConsole();
// Ends the last line.
void FinishStdoutConsole();

// Exit statuses: 0 after a normal end, 1 when the program cannot be loaded (the
// message is on standard error), 2 for bad keys, 124 on time-out, 125 when the
// program waits for a key or a click and the keys are used up.
int RunHeadless(const HeadlessOptions& options);
