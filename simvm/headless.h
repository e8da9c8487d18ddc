// Running a device program without a window: the console is standard output.
#pragma once

#include <string>

// The process exit status: 0 when the program ran until it halted, 1 when it
// did not load (the message is on standard error).
int RunHeadless(const std::string& path);
