// The names behind the .bsc: the compiler writes them beside it as DEST.syms, a
// short text file, so that a run can speak of a program's arrays and counters
// by name without the .bsc bytes changing. It names the .bsc it belongs to as
// the line table does (size, FNV-1a 32 checksum):
//
//   quillo-syms 1
//   bsc SIZE CHECKSUM
//   var SCOPE NAME PLACE OFFSET                  a variable or parameter
//   array SCOPE NAME PLACE OFFSET EXTENT1 EXTENT2  EXTENT2 0 for one dimension
//   index OFFSET NAME EXTENT1 EXTENT2            an indexing instruction and its array
//   for OFFSET NAME                              the step instruction of a NEXT, its counter
//
// SCOPE is the SUB or FUNCTION the name belongs to, "-" for the main program and
// the shared names; PLACE is "global" (an offset into the shared variables) or
// "frame" (into the procedure's frame); OFFSET of an index or for row is the hex
// file offset of the instruction. Readers skip rows of a kind they do not know,
// so that later versions can add kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NamedSlot {
    std::string scope; // "-" for the main program and shared names
    std::string name;
    bool global = false;
    uint16_t offset = 0;
    uint16_t extent1 = 0, extent2 = 0; // arrays only
};

// An instruction whose operand a check names: an indexing (extent1 > 0) or a
// NEXT's step (extent1 == 0).
struct CodeSite {
    uint32_t offset = 0;
    std::string name;
    uint16_t extent1 = 0, extent2 = 0;
};

struct SymbolTable {
    uint32_t bsc_size = 0;
    uint32_t bsc_checksum = 0;
    std::vector<NamedSlot> variables;
    std::vector<NamedSlot> arrays;
    std::vector<CodeSite> sites;
};

// The table of the compile going on, or of the last one once it ended.
extern SymbolTable g_symbolTable;

std::string symbol_file_path(const std::string& bsc_path);
std::string symbol_file_text(const SymbolTable& table);
// False for anything that is not a well-formed table.
bool parse_symbol_file(const std::string& text, SymbolTable& table);

enum class SymbolLoad { loaded, missing, malformed, mismatched };
// Reads the table beside the .bsc; only a table of exactly these bytes is loaded.
SymbolLoad load_symbol_file(const std::string& bsc_path, const uint8_t* bsc, size_t size,
                            SymbolTable& table);
