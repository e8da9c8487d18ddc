// Mordo's work: an object file and the device runtime into a device program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine_code/program_lines.h"

struct LinkResult {
    std::vector<uint8_t> program; // the whole device program file; empty on failure
    ProgramLines lines;           // the program's line table; no marks without line rows
    std::string error;            // UTF-8, one or more lines
};

LinkResult link_object(const std::string& object_text);
