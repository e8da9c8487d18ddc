/*
 * Cuts source bytes into lines by the compiler's rule; source_lines walks the text with
 * source_line_span and returns views into the caller's string, which must outlive them.
 */
#include "compiler/source_lines.h"

#include "compiler/compiler_context.h"

SourceLineSpan source_line_span(const uint8_t* bytes, size_t size, size_t at, size_t max_text) {
    SourceLineSpan span{at, at, at};
    for (size_t i = at; i < size; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            span.end = i;
            // The byte after a CR is skipped whatever it is, so in "A\rXB" the first line is "A"
            // and the next begins at "B"; a CR as the last byte only steps past itself.
            span.next = bytes[i] == '\r' && i + 1 < size ? i + 2 : i + 1;
            return span;
        }
        if (i - at >= max_text) {
            span.end = span.next = i;
            return span;
        }
    }
    span.end = span.next = size < at ? at : size;
    return span;
}

std::vector<std::string_view> source_lines(std::string_view source) {
    std::vector<std::string_view> lines;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    for (size_t at = 0; at < source.size();) {
        SourceLineSpan span = source_line_span(bytes, source.size(), at, LINE_CAPACITY - 1);
        lines.push_back(source.substr(span.begin, span.end - span.begin));
        at = span.next;
    }
    return lines;
}
