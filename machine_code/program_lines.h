// The line table of a linked device program: which source line each piece of
// the program's code came from, so that simvm can name the line a run ended on.
// The linker writes it beside the program as PROGRAM.lines, a short text file:
//
//   quillo-program-lines 1
//   program SIZE CHECKSUM   (the program file's decimal size, FNV-1a 32 in hex)
//   ADDRESS LINE            (one row a mark: hex machine address, decimal line)
//
// Rows rise in address; a mark holds from its address up to the next one. A
// mark with line 0 names no line: the code behind it (the runtime) belongs to
// none. A table whose size or checksum does not match its program is stale and
// is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProgramLineMark {
    uint32_t Address;
    uint16_t Line; // 0: no source line
};

struct ProgramLines {
    uint32_t ProgramSize = 0;
    uint32_t ProgramChecksum = 0;
    std::vector<ProgramLineMark> Marks;
};

uint32_t ProgramChecksum(const uint8_t* bytes, size_t size);
std::string ProgramLinesPath(const std::string& programPath);
std::string ProgramLinesText(const ProgramLines& table);
// False for anything that is not a well-formed table.
bool ParseProgramLines(const std::string& text, ProgramLines& table);
// Reads the table beside the program and keeps it only when it belongs to
// exactly these program bytes.
bool LoadProgramLines(const std::string& programPath, const std::vector<uint8_t>& program,
                      ProgramLines& table);
// The source line of a machine address; 0 when no mark names one.
int LineOfAddress(const ProgramLines& table, uint32_t address);
