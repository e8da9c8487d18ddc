// Runs a program of the build with arguments in a directory and collects its
// standard output, its standard error and its exit status.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int status = -1; // exit status, or -1 when it did not run or was killed
    std::string output;
    std::string error;
};

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory,
                          const std::vector<std::string>& environment = {});
