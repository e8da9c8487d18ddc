// How the compiler cuts a source into lines, and so how every line number of a
// compile counts: a line ends at LF, or at CR, whose next byte is taken for its
// LF; a line longer than the room it is read into is cut there, and its rest is
// the next line. read_source_line, the program warnings and the compile detail
// all count by this rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SourceLineSpan {
    size_t begin = 0; // the line's first byte
    size_t end = 0;   // behind its last byte
    size_t next = 0;  // where the next line begins
};

// The line that begins at bytes[at], at most max_text bytes of it.
SourceLineSpan source_line_span(const uint8_t* bytes, size_t size, size_t at, size_t max_text);

// Every line of a source, as the compiler reads it with its 512 bytes a line;
// line n is element n - 1.
std::vector<std::string_view> source_lines(std::string_view source);
