// Warnings about programs that compile but rarely do what they say: quoted text
// that an IF condition upper-cases, a SELECT CASE selector cut to its variable,
// jumps out of a CASE branch that leave its SELECT level open, call chains that
// pass the five return addresses, and string concatenations that are known to
// pass 31 bytes. Found from the source text alone, line by line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ProgramWarning {
    int line;
    std::string text; // UTF-8
};

// The source in GB2312, as the compiler reads it. In line order.
std::vector<ProgramWarning> find_program_warnings(std::string_view source);
// The same for a source file in either code; false when it cannot be read or
// converted (the compile reports that).
bool find_file_warnings(const std::string& path, std::vector<ProgramWarning>& warnings);
