// flsmake: writes the fls index of a function library (and its T510 variant) and,
// when asked, cuts the library into "comm" and one file per function.
#pragma once

#include <string>

// Paths are native. Prints "Dvide functions fail." when a function file cannot be
// written; the caller prints the outcome line. Outputs are saved through links;
// when the fls file or its variant is refused because it is no plain file (a
// directory, a device, a FIFO), refused names it.
bool make_fls(const std::string& library_path, const std::string& fls_path, bool split,
              std::string* refused = nullptr);

// The whole command line: usage check, make, outcome line; returns the exit code.
int flsmake_main(int argc, const char* const* argv);
