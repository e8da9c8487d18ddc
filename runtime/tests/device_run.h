// Test support: a piece of device code run with the screen half of the runtime on
// simvm, and a Quillo program run in halden, each with scripted keys, giving the
// end and the last picture.
#pragma once

#include "platform/png_file.h"

#include <initializer_list>
#include <string>

struct ScreenRun {
    int status = -1;     // exit status of the run
    std::string output;  // standard output
    PngImage screen;     // the last picture
    std::string problem; // why the run could not be made, or empty
};

// body runs between scr_init and the final scr_flush. rt_end, where the runtime
// ends a run, prints its end code on the console and exits.
ScreenRun run_device(const std::string& body, const std::string& keys = "");
// A Quillo program (UTF-8) compiled and run by halden.
ScreenRun run_halden(const std::string& basic, const std::string& keys = "");

// "mov r7, #a" ... "call #routine": arguments in R7, R6, R5, R4, R3.
std::string device_call(const std::string& routine, std::initializer_list<int> arguments);

// The first differing pixel as text, or empty when the pictures agree.
std::string picture_difference(const PngImage& expected, const PngImage& actual);
