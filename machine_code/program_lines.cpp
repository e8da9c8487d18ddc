/*
 * Writes, reads and queries the line table of a device program. ProgramLinesText prints what
 * ParseProgramLines reads back. LoadProgramLines reads the file named by ProgramLinesPath and
 * accepts it only when size and checksum match the program bytes. LineOfAddress relies on the
 * parser's rule that addresses rise strictly.
 */
#include "machine_code/program_lines.h"

#include "platform/byte_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {
constexpr const char* kHeader = "quillo-program-lines 1";
// More rows than a source can have lines, and a far larger file, are not ours.
constexpr size_t kMaxMarks = 65537;
// 2u << 20 is 2,097,152 bytes, which is also the read limit LoadProgramLines passes.
constexpr size_t kMaxText = 2u << 20;
} // namespace

uint32_t ProgramChecksum(const uint8_t* bytes, size_t size) {
    // FNV-1a, as the header names it: each byte is xored in and the hash is then multiplied,
    // wrapping modulo 2^32. For size 0 the starting value is returned.
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

std::string ProgramLinesPath(const std::string& programPath) {
    return programPath + ".lines";
}

std::string ProgramLinesText(const ProgramLines& table) {
    char row[64];
    std::snprintf(row, sizeof row, "%s\nprogram %" PRIu32 " %08" PRIx32 "\n", kHeader,
                  table.ProgramSize, table.ProgramChecksum);
    std::string text = row;
    for (const ProgramLineMark& mark : table.Marks) {
        std::snprintf(row, sizeof row, "%" PRIx32 " %u\n", mark.Address, unsigned(mark.Line));
        text += row;
    }
    return text;
}

bool ParseProgramLines(const std::string& text, ProgramLines& table) {
    table = {};
    if (text.size() > kMaxText) return false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    unsigned long size = 0, checksum = 0, address = 0, number = 0;
    char tail = 0;
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "program %lu %lx%c", &size, &checksum, &tail) != 2 ||
        size > UINT32_MAX || checksum > UINT32_MAX)
        return false;
    table.ProgramSize = uint32_t(size);
    table.ProgramChecksum = uint32_t(checksum);
    while (std::getline(in, line)) {
        // The trailing %c catches anything after the line number, even a space or a carriage
        // return. In that case sscanf returns 3 and the row is refused.
        if (std::sscanf(line.c_str(), "%lx %lu%c", &address, &number, &tail) != 2) return false;
        if (address > UINT32_MAX || number > UINT16_MAX) return false;
        if (!table.Marks.empty() && address <= table.Marks.back().Address) return false;
        if (table.Marks.size() == kMaxMarks) return false;
        table.Marks.push_back({uint32_t(address), uint16_t(number)});
    }
    return true;
}

bool LoadProgramLines(const std::string& programPath, const std::vector<uint8_t>& program,
                      ProgramLines& table) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(ProgramLinesPath(programPath), bytes, kMaxText)) return false;
    if (!ParseProgramLines(std::string(bytes.begin(), bytes.end()), table)) return false;
    return table.ProgramSize == program.size() &&
           table.ProgramChecksum == ProgramChecksum(program.data(), program.size());
}

int LineOfAddress(const ProgramLines& table, uint32_t address) {
    auto after =
        std::upper_bound(table.Marks.begin(), table.Marks.end(), address,
                         [](uint32_t a, const ProgramLineMark& mark) { return a < mark.Address; });
    // upper_bound finds the first mark above the address, and the mark before it holds. With marks
    // 0x10→5 and 0x40→0, address 0x3c gives 5, 0x40 gives 0 and 0x8 gives 0.
    return after == table.Marks.begin() ? 0 : std::prev(after)->Line;
}
