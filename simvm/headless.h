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

// Exit statuses: a Quillo program's end code, as halden --run gives it (0 after
// a normal end or a program that tells none, 2-12 for the run-time errors, 30
// for a function key that ends it); 1 when the program cannot be loaded (the
// message is on standard error), 2 for bad keys, 124 on time-out, 125 when the
// program waits for a key or a click and the keys are used up, 70 when the
// machine faults. The end text, a fault or used-up keys are told in one line
// on standard error.
constexpr int kExitNoKeyLeft = 125;
constexpr int kExitMachineFault = 70;
int RunHeadless(const HeadlessOptions& options);
