// The object's line rows: for every source line that starts code, the label of
// the device code of its first intermediate instruction. Mordo turns them into
// the program's line table (machine_code/program_lines.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/line_table.h"

struct ObjectLine {
    std::string label;
    int line;
};

// In code order, one row per label; where several lines start at the same
// instruction the last of them holds, as in halden's table.
std::vector<ObjectLine> object_lines(const std::vector<uint8_t>& bsc,
                                     const std::vector<LineMark>& marks);
