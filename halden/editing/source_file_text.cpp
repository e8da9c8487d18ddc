/*
 * Turns a source file's bytes into editor text and back while remembering the file's format.
 * decode_source records the line ending and encoding, strips a UTF-8 byte-order mark, replaces bad
 * bytes and turns every line end into '\n'. encode_source reverses this with the recorded format,
 * converting line by line so that a GB2312 failure can name its line and character. format_name
 * renders the same format for display.
 */
#include "halden/editing/source_file_text.h"

#include <algorithm>

#include "platform/gb2312.h"

namespace {
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The first line end decides; a file without one is CR LF, as the device's
// tools write it.
LineEnd first_line_end(std::string_view bytes) {
    size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return LineEnd::crlf;
    // "a\r\nb" gives crlf and "a\nb" gives lf; only the byte before the first LF is looked at.
    return newline > 0 && bytes[newline - 1] == '\r' ? LineEnd::crlf : LineEnd::lf;
}

// Every CR LF, lone CR and LF becomes one '\n'.
std::string with_newlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // A CR directly followed by LF consumes both, so "a\r\nb" and "a\rb" both become
            // "a\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
// The text with every byte that starts no well-formed UTF-8 character replaced
// by U+FFFD; replaced tells whether there was one.
std::string valid_utf8(std::string_view text, bool& replaced) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Lead bytes C0, C1 and F5 up would only start overlong or out-of-range forms, and a
        // continuation byte 80 to BF is no lead; all of these get length 0.
        size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
        bool good = length > 0 && i + length <= text.size();
        for (size_t k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good && length >= 3) {
            unsigned char second = static_cast<unsigned char>(text[i + 1]);
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
                good = false;
        }
        if (good) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            replaced = true;
            ++i;
        }
    }
    return out;
}
} // namespace

bool decode_source(std::string_view bytes, DecodedSource& decoded) {
    decoded = {};
    // A NUL byte marks the file as not text; decoded is left reset.
    if (bytes.find('\0') != std::string_view::npos) return false;
    // The line end is read from the raw bytes, before the byte-order mark is removed.
    decoded.format.line_end = first_line_end(bytes);
    decoded.format.encoding = source_encoding(bytes);
    if (decoded.format.encoding == SourceEncoding::utf8) {
        if (bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
            decoded.format.byte_order_mark = true;
            bytes.remove_prefix(BYTE_ORDER_MARK.size());
        }
        // A file with a byte-order mark may still hold bytes that are no UTF-8.
        decoded.text = with_newlines(valid_utf8(bytes, decoded.replaced_bytes));
        return true;
    }
    std::string utf8;
    // A strict conversion is tried first; only when it fails is the lossy one used and the loss
    // flagged.
    if (!gb2312_to_utf8(bytes, utf8)) {
        utf8 = gb2312_to_utf8_lossy(bytes);
        decoded.replaced_bytes = true;
    }
    decoded.text = with_newlines(utf8);
    return true;
}

bool encode_source(std::string_view text, const SourceFormat& format, std::string& bytes,
                   EncodeProblem& problem) {
    const std::string_view end = format.line_end == LineEnd::crlf ? "\r\n" : "\n";
    bytes.clear();
    if (format.encoding == SourceEncoding::utf8 && format.byte_order_mark) bytes += BYTE_ORDER_MARK;
    int line = 1;
    size_t start = 0;
    for (;;) {
        // Each piece is one line without its '\n', and the separator is written only between
        // pieces. Text ending in '\n' therefore ends with exactly one line end, and "a\nb" in CR
        // LF becomes "a\r\nb".
        size_t newline = text.find('\n', start);
        std::string_view piece =
            text.substr(start, newline == std::string_view::npos ? text.npos : newline - start);
        if (format.encoding == SourceEncoding::gb2312) {
            std::string converted;
            if (!utf8_to_gb2312(piece, converted)) {
                // Finds the first character that has no GB2312 form.
                problem.line = line;
                // Steps through whole UTF-8 characters by their lead byte, clamped at the end of
                // the line, and converts each one alone.
                for (size_t i = 0; i < piece.size();) {
                    size_t length = 1;
                    unsigned char lead = static_cast<unsigned char>(piece[i]);
                    if (lead >= 0xF0)
                        length = 4;
                    else if (lead >= 0xE0)
                        length = 3;
                    else if (lead >= 0xC0)
                        length = 2;
                    length = std::min(length, piece.size() - i);
                    std::string one;
                    if (!utf8_to_gb2312(piece.substr(i, length), one)) {
                        problem.character = std::string(piece.substr(i, length));
                        break;
                    }
                    i += length;
                }
                // bytes keeps what was converted before the failing line.
                return false;
            }
            bytes += converted;
        } else {
            bytes += piece;
        }
        if (newline == std::string_view::npos) break;
        bytes += end;
        start = newline + 1;
        ++line;
    }
    return true;
}

std::string format_name(const SourceFormat& format) {
    std::string name = format.encoding == SourceEncoding::utf8 ? "UTF-8" : "GB2312";
    if (format.byte_order_mark) name += " BOM";
    // Two spaces separate the parts: UTF-8 with a mark and CR LF gives "UTF-8 BOM  CR LF".
    return name + (format.line_end == LineEnd::crlf ? "  CR LF" : "  LF");
}
