// Which source line each piece of code came from: the compiler marks the code
// position where every line's code begins, so that a run-time error can name
// its line. The table is kept beside the .bsc file as DEST.lines, a short text
// file that names the .bsc it belongs to by size and checksum, and the source
// it was compiled from by path, size and checksum:
//
//   quillo-lines 2
//   bsc SIZE CHECKSUM          (decimal size, FNV-1a 32 of the bytes in hex)
//   source SIZE CHECKSUM PATH  (the same for the source file; its absolute path)
//   OFFSET LINE                (one row a mark, hex file offset, decimal line)
//
// The rows rise in offset; a mark holds from its offset up to the next one.
// Version 1 tables, written before the source was recorded, have no source row
// and are still read; they name no source. A path that holds a line break
// cannot be written on its row: such a table is written as version 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LineMark {
    uint32_t offset; // file offset of the first byte of the line's code
    uint16_t line;
};

struct LineTable {
    uint32_t bsc_size = 0;
    uint32_t bsc_checksum = 0;
    // The source the .bsc was compiled from; an empty path names none.
    std::string source_path;
    uint32_t source_size = 0;
    uint32_t source_checksum = 0;
    std::vector<LineMark> marks;
};

// The table of the compile going on, or of the last one once it ended; the
// compile driver fills it and sets the size and checksum of a written file.
extern LineTable g_lineTable;

// The code from offset on belongs to the line. Lines that write no code leave
// marks at the offset of the next one, which the later mark overrides; the file
// keeps only that one.
inline void mark_line(uint32_t offset, int line) {
    g_lineTable.marks.push_back({offset, uint16_t(line)});
}
// The lines whose marks lie at exactly this offset, in source order.
std::vector<int> lines_at_offset(const LineTable& table, uint32_t offset);

uint32_t bsc_checksum(const uint8_t* bytes, size_t size);
// The side file's name for a .bsc path.
std::string line_table_path(const std::string& bsc_path);
std::string line_table_text(const LineTable& table);
// False for anything that is not a well-formed table.
bool parse_line_table(const std::string& text, LineTable& table);
// Reads the table beside the .bsc and keeps it only when it belongs to exactly
// these .bsc bytes; false otherwise (no table, a malformed or a stale one).
bool load_line_table(const std::string& bsc_path, const uint8_t* bsc, size_t size,
                     LineTable& table);
// The path a table records for a source: absolute, without "." and ".."
// steps; empty for an empty path.
std::string recorded_source_path(const std::string& source_path);
// True when the .bsc at bsc_path was compiled from the source at source_path as
// that file is now: the table beside the .bsc belongs to it and names this
// source with its present size and checksum.
bool bsc_made_from(const std::string& bsc_path, const std::string& source_path);
// The source line of an offset in the .bsc file at the path, through the table
// beside it; 0 without a table that matches the file.
int source_line_of(const std::string& bsc_path, uint32_t offset);
// The line whose code holds the offset; 0 when no mark lies at or before it.
int line_of_offset(const LineTable& table, uint32_t offset);
