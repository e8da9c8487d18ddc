// The fls index of a function library: a header, then one entry per function, all
// numbers unsigned 32-bit; little-endian in the main file, big-endian in the
// variant for the T510 model. The entries point into the library text by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFlsHeaderSize = 16;
constexpr size_t kFlsEntrySize = 144;
constexpr size_t kFlsNameSize = 128; // a name must leave room for its NUL

struct FlsHeader {
    uint32_t count = 0;         // functions: occurrences of "FUNCTION" / 2
    uint32_t common_offset = 0; // first byte after the "'[COMMON]" line
    uint32_t common_length = 0; // up to "'[END COMMON]"; may be negative, stored as is
    uint32_t common_lines = 0;  // line feeds in the common part
};

struct FlsEntry {
    char name[kFlsNameSize] = {};
    uint32_t offset = 0; // the "FUNCTION" that opens the function
    uint32_t length = 0; // to 10 bytes past the "FUNCTION" of END FUNCTION
    uint32_t lines = 0;  // line feeds within those bytes
};

struct FlsIndex {
    FlsHeader header;
    std::vector<FlsEntry> entries;
};

// Builds the index of a library's bytes; false when the library cannot be indexed
// (a marker or a function's closing keyword missing, a name too long), with the
// reason in one line when reason is given.
bool index_library(const std::vector<uint8_t>& text, FlsIndex& index,
                   std::string* reason = nullptr);

// The bytes of an fls file, in either byte order.
std::vector<uint8_t> encode_fls(const FlsIndex& index, bool big_endian);
