/*
 * Converts between byte offsets and the UTF-16 columns editors count, for GB2312 and UTF-8 lines,
 * and finds the name at an offset. Each column function walks the line from its start one whole
 * character at a time, so an offset inside a multi-byte character counts that character as passed;
 * utf8_offset walks the same steps to turn a column back into bytes.
 */
#include "diagnostics/text_columns.h"

#include <cstdint>

namespace {
bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$';
}

// The length of the UTF-8 sequence at i and its UTF-16 width; a byte that starts
// no whole sequence is one byte of width one.
void utf8_step(std::string_view line, size_t i, size_t& bytes, int& units) {
    uint8_t c = uint8_t(line[i]);
    // The lead byte alone picks the length: 110xxxxx two, 1110xxxx three, 11110xxx four; a
    // continuation byte or 0xF8 and up gives 0 and is taken as one lone byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > line.size()) {
        bytes = 1, units = 1;
        return;
    }
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(line[i + k]) & 0xC0) != 0x80) {
            bytes = 1, units = 1;
            return;
        }
    bytes = n;
    units = n == 4 ? 2 : 1;
}
} // namespace

int gb2312_column(std::string_view line, size_t byte_offset) {
    if (byte_offset > line.size()) byte_offset = line.size();
    int column = 0;
    for (size_t i = 0; i < byte_offset; ++column)
        i += uint8_t(line[i]) >= 0x81 && i + 1 < line.size() ? 2 : 1;
    return column;
}

int utf8_column(std::string_view line, size_t byte_offset) {
    if (byte_offset > line.size()) byte_offset = line.size();
    int column = 0;
    for (size_t i = 0; i < byte_offset;) {
        size_t bytes;
        int units;
        utf8_step(line, i, bytes, units);
        i += bytes;
        column += units;
    }
    return column;
}

size_t utf8_offset(std::string_view line, int column) {
    size_t i = 0;
    int at = 0;
    while (i < line.size()) {
        size_t bytes;
        int units;
        utf8_step(line, i, bytes, units);
        // Stops before a character that would pass the column: column 1 in an emoji, which spans
        // units 0 and 1, returns the emoji's start, 0.
        if (at + units > column) break;
        at += units;
        i += bytes;
    }
    return i;
}

std::string_view word_at(std::string_view line, size_t byte_offset, size_t* start) {
    size_t p = byte_offset;
    if (p < line.size() && name_char(line[p]))
        ;
    else if (p > 0 && p <= line.size() && name_char(line[p - 1]))
        --p;
    else
        return {};
    // A '$' ends a name: "A$B" holds the names A$ and B.
    size_t a = p;
    while (a > 0 && name_char(line[a - 1]) && line[a - 1] != '$')
        --a;
    size_t b = p;
    // A '$' under the offset ends the name there; otherwise the scan stops at a '$' and takes it
    // in, so "A$B" at 0 gives "A$".
    if (line[p] == '$') {
        b = p + 1;
    } else {
        while (b < line.size() && name_char(line[b]) && line[b] != '$')
            ++b;
        if (b < line.size() && line[b] == '$') ++b;
    }
    if (start) *start = a;
    return line.substr(a, b - a);
}
