// flsmake: writes the fls index of a function library (and its T510 variant) and,
// when asked, cuts the library into "comm" and one file per function.
#pragma once

#include <string>
#include <vector>

// How a make went. made: both index files were written. problems: every
// failure, one line each (without the program's name); a failed split leaves
// made true, with its problems.
struct FlsOutcome {
    bool made = false;
    std::vector<std::string> problems;
};

// Paths are native. Prints "Dvide functions fail." when a function file cannot be
// written; the caller prints the outcome line. The index files are saved through
// links, and one that is no plain file (a directory, a device, a FIFO) is refused.
// The split only makes new files: a name that is taken already, by whatever
// (a file, a directory, a link), is never replaced nor written through.
FlsOutcome make_fls(const std::string& library_path, const std::string& fls_path, bool split);

// The whole command line: usage check, make, outcome line, the problems on
// standard error; returns the exit code, 0 only when everything was written.
int flsmake_main(int argc, const char* const* argv);
