// Running a helper program for what it prints: its standard output is collected,
// standard input and error lead nowhere, and a child that overruns its time is
// ended. Started from an argument vector, never through a shell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CapturedRun {
    bool started = false;
    bool timed_out = false;
    int status = -1; // exit status; -1 when it did not end by itself
    std::string output;
};

// arguments[0] is the program's own name. At most max_output bytes are kept.
CapturedRun run_for_output(const std::string& path, const std::vector<std::string>& arguments,
                           int limit_ms, size_t max_output = 1 << 20);
