// Columns as editors count them. The engine works on the GB2312 bytes the
// compiler reads; editors count UTF-16 code units (a GB2312 character is one).
#pragma once

#include <cstddef>
#include <string_view>

// The UTF-16 column of a byte offset in a GB2312 line: a byte pair with the high
// bit set is one character; a lone high byte (not GB2312) counts one too.
int gb2312_column(std::string_view line, size_t byte_offset);
// The same for a UTF-8 line; a character outside the BMP counts two, a byte that
// starts no UTF-8 sequence one.
int utf8_column(std::string_view line, size_t byte_offset);
// The byte offset in a UTF-8 line of a UTF-16 column; the line's length for a
// column past its end, the start of the character a column falls inside.
size_t utf8_offset(std::string_view line, int column);

// The word (a Quillo name: letters, digits, '_', '.', a final '$') at or just
// before a byte offset of a line; empty when there is none. start, when given,
// receives its first byte.
std::string_view word_at(std::string_view line, size_t byte_offset, size_t* start = nullptr);
