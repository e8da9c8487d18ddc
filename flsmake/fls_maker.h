// flsmake: writes the fls index of a function library (and its T510 variant) and,
// when asked, cuts the library into "comm" and one file per function.
#pragma once

#include <string>

// Paths are native. Prints "Dvide functions fail." when a function file cannot be
// written; the caller prints the outcome line.
bool make_fls(const std::string& library_path, const std::string& fls_path, bool split);

// The whole command line: usage check, make, outcome line; returns the exit code.
int flsmake_main(int argc, const char* const* argv);
