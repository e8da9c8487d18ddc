/*
 * Builds the fls index of a library from its raw bytes and encodes it as a 16-byte header plus one
 * 144-byte entry per function, in either byte order. index_library counts every upper-case
 * "FUNCTION" to size the entries, reads the common part between its markers, then pairs each
 * opening "FUNCTION" with the next one found as its end. Positions are plain byte searches that
 * ignore lines and comments, so a "FUNCTION" anywhere shifts the pairing.
 */
#include "flsmake/fls_file.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kCommon = "'[COMMON]";
constexpr std::string_view kEndCommon = "'[END COMMON]";
constexpr std::string_view kFunction = "FUNCTION";
constexpr size_t kNone = size_t(-1);

// First occurrence of word at or after from, never looking past the end.
size_t find(const std::vector<uint8_t>& text, std::string_view word, size_t from) {
    if (from >= text.size()) return kNone;
    auto at = std::search(text.begin() + long(from), text.end(), word.begin(), word.end());
    return at == text.end() ? kNone : size_t(at - text.begin());
}

bool refuse(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

uint32_t count_line_feeds(const std::vector<uint8_t>& text, size_t from, size_t length) {
    from = std::min(from, text.size());
    length = std::min(length, text.size() - from);
    return uint32_t(
        std::count(text.begin() + long(from), text.begin() + long(from + length), '\n'));
}

} // namespace

bool index_library(const std::vector<uint8_t>& text, FlsIndex& index, std::string* reason) {
    index = {};
    // Every position and length is stored as uint32_t, so a text past this bound is refused before
    // any is computed.
    if (text.size() > UINT32_MAX - 16) // positions are 32-bit
        return refuse(reason, "a library larger than 4 GiB has no index");

    size_t functions = 0;
    // Each match is skipped by its 8 bytes, so matches never overlap; a function contributes two,
    // its opening and its END FUNCTION, and an odd total rounds down.
    for (size_t at = find(text, kFunction, 0); at != kNone; at = find(text, kFunction, at + 8))
        ++functions;
    index.header.count = uint32_t(functions / 2);

    size_t common = find(text, kCommon, 0);
    size_t end_common = find(text, kEndCommon, 0);
    if (common == kNone) return refuse(reason, "no '[COMMON] line");
    if (end_common == kNone) return refuse(reason, "no '[END COMMON] line");
    // The +2 skips the CR LF after the marker. Both markers are searched from the start, so an end
    // marker before the start one gives a negative length, kept in two's complement and given no
    // line count.
    size_t common_offset = common + kCommon.size() + 2;
    int64_t common_length = int64_t(end_common) - int64_t(common_offset);
    index.header.common_offset = uint32_t(common_offset);
    index.header.common_length = uint32_t(common_length);
    if (common_length > 0)
        index.header.common_lines = count_line_feeds(text, common_offset, size_t(common_length));

    index.entries.resize(index.header.count);
    size_t search = 0;
    for (size_t i = 0; i < index.entries.size(); ++i) {
        FlsEntry& entry = index.entries[i];
        const std::string function = "function " + std::to_string(i + 1);
        size_t start = find(text, kFunction, search);
        if (start == kNone) return refuse(reason, function + " has no FUNCTION line");
        // The name follows the keyword and its separating space, up to "(" — or
        // to the end of the line when the line has no "(".
        size_t name_start = start + kFunction.size() + 1;
        if (name_start > text.size()) return refuse(reason, function + " has no END FUNCTION");
        size_t name_end = name_start;
        while (name_end < text.size() && text[name_end] != '(' && text[name_end] != '\r' &&
               text[name_end] != '\n')
            ++name_end;
        if (name_end - name_start >= kFlsNameSize)
            return refuse(reason, "the name of " + function + " is longer than 127 bytes");
        std::memcpy(entry.name, text.data() + name_start, name_end - name_start);

        // Searching from the name means the opening keyword is never its own end; in
        // "FUNCTIONFUNCTION(x)" the second keyword lies before name_start and is skipped, leaving
        // no end.
        size_t end = find(text, kFunction, name_start);
        if (end == kNone) return refuse(reason, function + " has no END FUNCTION");
        entry.offset = uint32_t(start);
        // The length runs through the closing keyword's 8 bytes plus 2 for its CR LF, which may
        // lie past the text; count_line_feeds clamps to the bytes present.
        entry.length = uint32_t(end - start + kFunction.size() + 2);
        entry.lines = count_line_feeds(text, start, entry.length);
        search = end + kFunction.size();
    }
    return true;
}

std::vector<uint8_t> encode_fls(const FlsIndex& index, bool big_endian) {
    auto put = big_endian ? put_be32 : put_le32;
    std::vector<uint8_t> bytes(kFlsHeaderSize + index.entries.size() * kFlsEntrySize, 0);
    const FlsHeader& h = index.header;
    put(&bytes[0], h.count);
    put(&bytes[4], h.common_offset);
    put(&bytes[8], h.common_length);
    put(&bytes[12], h.common_lines);
    uint8_t* p = bytes.data() + kFlsHeaderSize;
    for (const FlsEntry& e : index.entries) {
        // The whole 128-byte field is copied, so the zeros after a name come from the entry's
        // zero-initialised array.
        std::memcpy(p, e.name, kFlsNameSize);
        put(p + 128, e.offset);
        put(p + 132, e.length);
        put(p + 136, e.lines);
        p += kFlsEntrySize; // bytes 140..143 stay 0
    }
    return bytes;
}
