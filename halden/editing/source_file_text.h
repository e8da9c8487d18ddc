// A source file as the editor holds it: the bytes on disk (GB2312 or UTF-8,
// lines ended by CR LF or LF) become UTF-8 text with '\n' line ends, and go
// back to the same code and the same line ends when saved, so that a file the
// editor only opened and saved keeps every byte.
#pragma once

#include <string>
#include <string_view>

#include "compiler/source_encoding.h"

enum class LineEnd { crlf, lf };

struct SourceFormat {
    SourceEncoding encoding = SourceEncoding::gb2312;
    bool byte_order_mark = false; // a UTF-8 file that began with EF BB BF
    LineEnd line_end = LineEnd::crlf;
};

struct DecodedSource {
    std::string text; // UTF-8, '\n' line ends
    SourceFormat format;
    // Bytes that were no GB2312 character became U+FFFD: saving would change them.
    bool replaced_bytes = false;
};

// Why a file cannot be edited as text: it holds NUL bytes, as no source does.
// False for such a file; anything else decodes.
bool decode_source(std::string_view bytes, DecodedSource& decoded);

// The text in the file's format. False, with the 1-based line and the character
// (UTF-8), when a character has no GB2312 form.
struct EncodeProblem {
    int line = 0;
    std::string character;
};
bool encode_source(std::string_view text, const SourceFormat& format, std::string& bytes,
                   EncodeProblem& problem);

// "GB2312" or "UTF-8", then "CR LF" or "LF", for the status bar.
std::string format_name(const SourceFormat& format);
