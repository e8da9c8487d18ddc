/*
 * Writes, reads and checks the line table kept beside a .bsc. line_table_text turns the compile's
 * marks into the side file's text, parse_line_table reads such text back strictly, and
 * load_line_table keeps it only for the exact .bsc bytes it names. The lookups below answer
 * through a table loaded that way, and every checksum here comes from bsc_checksum.
 */
#include "compiler/line_table.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "icode/intermediate_code.h"
#include "platform/byte_file.h"

LineTable g_lineTable;

namespace {
// Version 1 has no source row; it is still read.
constexpr const char* HEADER_V1 = "quillo-lines 1";
constexpr const char* HEADER = "quillo-lines 2";
// More rows than a source can have lines: a larger file is not ours.
constexpr size_t MAX_MARKS = 65536;
// 2u << 20 is 2 MiB, the most table text that is read or parsed.
constexpr size_t MAX_TEXT = 2u << 20;

// A .bsc is the compiler's code buffer up to its high-water mark, never more;
// a larger file has no table of ours, and is not read.
bool read_bsc(const std::string& bsc_path, std::vector<uint8_t>& bsc) {
    return read_whole_file(bsc_path, bsc, CODE_BUFFER_SIZE);
}
} // namespace

// FNV-1a 32 with its usual offset basis and prime; the same function hashes both the .bsc bytes
// and the source bytes.
uint32_t bsc_checksum(const uint8_t* bytes, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

std::string line_table_path(const std::string& bsc_path) {
    return bsc_path + ".lines";
}

std::string line_table_text(const LineTable& table) {
    // The source row is written only for a non-empty path with no CR or LF; otherwise the header
    // says version 1, so no path is ever split across lines.
    const bool source =
        !table.source_path.empty() && table.source_path.find_first_of("\r\n") == std::string::npos;
    std::string text = source ? HEADER : HEADER_V1;
    char row[48];
    std::snprintf(row, sizeof row, "\nbsc %" PRIu32 " %08" PRIx32 "\n", table.bsc_size,
                  table.bsc_checksum);
    text += row;
    if (source) {
        std::snprintf(row, sizeof row, "source %" PRIu32 " %08" PRIx32 " ", table.source_size,
                      table.source_checksum);
        text += row;
        text += table.source_path;
        text += '\n';
    }
    text.reserve(text.size() + table.marks.size() * 12);
    for (size_t i = 0; i < table.marks.size(); ++i) {
        const LineMark& mark = table.marks[i];
        // Of consecutive marks at one offset only the last is written: marks (0x10, 3), (0x10, 4),
        // (0x1a, 5) give the rows "10 4" and "1a 5".
        if (i + 1 < table.marks.size() && table.marks[i + 1].offset == mark.offset) continue;
        char* end = std::to_chars(row, row + sizeof row, mark.offset, 16).ptr;
        *end++ = ' ';
        end = std::to_chars(end, row + sizeof row, unsigned(mark.line)).ptr;
        *end++ = '\n';
        text.append(row, size_t(end - row));
    }
    return text;
}

bool parse_line_table(const std::string& text, LineTable& table) {
    table = {};
    if (text.size() > MAX_TEXT) return false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != HEADER && line != HEADER_V1)) return false;
    const bool has_source = line == HEADER;
    if (!std::getline(in, line)) return false;
    unsigned long size = 0, checksum = 0;
    char tail = 0;
    // The trailing %c turns any character after the checksum, a carriage return included, into a
    // third match and rejects the line.
    if (std::sscanf(line.c_str(), "bsc %lu %lx%c", &size, &checksum, &tail) != 2 ||
        size > UINT32_MAX || checksum > UINT32_MAX)
        return false;
    table.bsc_size = uint32_t(size);
    table.bsc_checksum = uint32_t(checksum);
    if (has_source) {
        unsigned long source_size = 0, source_checksum = 0;
        int path_at = 0;
        // %n records where the path begins, behind the blanks after the checksum; the path must be
        // non-empty and a space must stand right before it.
        if (!std::getline(in, line) ||
            std::sscanf(line.c_str(), "source %lu %lx %n", &source_size, &source_checksum,
                        &path_at) != 2 ||
            path_at == 0 || size_t(path_at) >= line.size() || line[size_t(path_at) - 1] != ' ' ||
            source_size > UINT32_MAX || source_checksum > UINT32_MAX)
            return false;
        table.source_path = line.substr(size_t(path_at));
        table.source_size = uint32_t(source_size);
        table.source_checksum = uint32_t(source_checksum);
    }
    while (std::getline(in, line)) {
        unsigned long offset = 0, number = 0;
        if (std::sscanf(line.c_str(), "%lx %lu%c", &offset, &number, &tail) != 2) return false;
        // Offsets must lie inside the .bsc and lines within 1..65535 to fit LineMark; a recorded
        // bsc size of 0 makes every mark row fail.
        if (offset >= size || number == 0 || number > UINT16_MAX) return false;
        // Offsets must rise strictly, which the binary search in line_of_offset relies on.
        if (!table.marks.empty() && offset <= table.marks.back().offset) return false;
        if (table.marks.size() == MAX_MARKS) return false;
        table.marks.push_back({uint32_t(offset), uint16_t(number)});
    }
    return true;
}

bool load_line_table(const std::string& bsc_path, const uint8_t* bsc, size_t size,
                     LineTable& table) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(line_table_path(bsc_path), bytes, MAX_TEXT)) return false;
    if (!parse_line_table(std::string(bytes.begin(), bytes.end()), table)) return false;
    // A well-formed table written for other bytes, such as one left from an earlier compile, is
    // refused here.
    return table.bsc_size == size && table.bsc_checksum == bsc_checksum(bsc, size);
}

int line_of_offset(const LineTable& table, uint32_t offset) {
    // A bsc size of 0 means none is known, and no bound applies.
    if (table.bsc_size && offset >= table.bsc_size) return 0;
    auto after = std::upper_bound(table.marks.begin(), table.marks.end(), offset,
                                  [](uint32_t o, const LineMark& m) { return o < m.offset; });
    return after == table.marks.begin() ? 0 : std::prev(after)->line;
}

std::string recorded_source_path(const std::string& source_path) {
    if (source_path.empty()) return {};
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(source_path, error);
    // Without an absolute form the path is recorded as given, so it matches only the same
    // spelling.
    if (error) return source_path;
    return absolute.lexically_normal().string();
}

bool bsc_made_from(const std::string& bsc_path, const std::string& source_path) {
    std::vector<uint8_t> bsc;
    std::vector<uint8_t> source;
    LineTable table;
    // A version 1 table has an empty source_path and answers false before the source is read.
    if (source_path.empty() || !read_bsc(bsc_path, bsc) ||
        !load_line_table(bsc_path, bsc.data(), bsc.size(), table) || table.source_path.empty() ||
        table.source_path != recorded_source_path(source_path) ||
        !read_whole_file(source_path, source))
        return false;
    // The present size and checksum must match, so editing the source after the compile gives
    // false under the same path.
    return source.size() == table.source_size &&
           bsc_checksum(source.data(), source.size()) == table.source_checksum;
}

int source_line_of(const std::string& bsc_path, uint32_t offset) {
    std::vector<uint8_t> bsc;
    LineTable table;
    if (!read_bsc(bsc_path, bsc) || !load_line_table(bsc_path, bsc.data(), bsc.size(), table))
        return 0;
    return line_of_offset(table, offset);
}

std::vector<int> lines_at_offset(const LineTable& table, uint32_t offset) {
    std::vector<int> lines;
    for (const LineMark& mark : table.marks)
        if (mark.offset == offset) lines.push_back(mark.line);
    return lines;
}
