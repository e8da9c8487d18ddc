/*
 * Writes and reads the .syms side file that describes a compiled .bsc's variables, arrays and code
 * sites, and holds the global g_symbolTable. symbol_file_text renders a table as a header line, a
 * bsc line with the program's size and checksum, then one row per entry. parse_symbol_file reads
 * that text back with a bound on every field. load_symbol_file accepts the result only when the
 * recorded size and checksum match the .bsc bytes it is given.
 */
#include "compiler/symbol_file.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>

#include "compiler/line_table.h"
#include "platform/byte_file.h"

SymbolTable g_symbolTable;

namespace {
// The first line must equal this exactly; any other first line makes the file malformed.
constexpr const char* HEADER = "quillo-syms 1";
// Passed as read_whole_file's limit when loading; 4 << 20 is 4 MiB.
constexpr size_t MAX_TEXT = 4u << 20;
// Every line after the bsc line counts, known kind or not.
constexpr size_t MAX_ROWS = 200000;

// Names are the compiler's: letters, digits, '_' and a final '$'; nothing that
// would break a row.
bool plain_word(const std::string& word) {
    // At most 64 bytes with no blank or control byte, so each word is exactly one
    // whitespace-separated token when read back.
    if (word.empty() || word.size() > 64) return false;
    for (unsigned char c : word)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

bool read_place(const std::string& word, bool& global) {
    if (word != "global" && word != "frame") return false;
    global = word == "global";
    return true;
}

bool in_16_bits(unsigned long value) {
    return value <= UINT16_MAX;
}
} // namespace

std::string symbol_file_path(const std::string& bsc_path) {
    return bsc_path + ".syms";
}

std::string symbol_file_text(const SymbolTable& table) {
    std::string text = HEADER;
    char row[64];
    // The checksum is written as 8 zero-padded hex digits; at most 25 characters of the 64-byte
    // buffer are used.
    std::snprintf(row, sizeof row, "\nbsc %" PRIu32 " %08" PRIx32 "\n", table.bsc_size,
                  table.bsc_checksum);
    text += row;
    auto place = [](const NamedSlot& s) { return s.global ? " global " : " frame "; };
    for (const NamedSlot& v : table.variables)
        text += "var " + v.scope + " " + v.name + place(v) + std::to_string(v.offset) + "\n";
    for (const NamedSlot& a : table.arrays)
        text += "array " + a.scope + " " + a.name + place(a) + std::to_string(a.offset) + " " +
                std::to_string(a.extent1) + " " + std::to_string(a.extent2) + "\n";
    for (const CodeSite& s : table.sites) {
        std::snprintf(row, sizeof row, "%" PRIx32, s.offset);
        // A nonzero extent1 makes an index row, anything else a for row; the parser refuses an
        // index row whose extent1 is 0, so the two kinds read back as they were written.
        if (s.extent1)
            text += std::string("index ") + row + " " + s.name + " " + std::to_string(s.extent1) +
                    " " + std::to_string(s.extent2) + "\n";
        else
            text += std::string("for ") + row + " " + s.name + "\n";
    }
    return text;
}

bool parse_symbol_file(const std::string& text, SymbolTable& table) {
    // The table is cleared first, so after a false return it may still hold rows parsed before the
    // failing line.
    table = SymbolTable{};
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != HEADER) return false;
    unsigned long size = 0, checksum = 0;
    char tail = 0;
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "bsc %lu %lx%c", &size, &checksum, &tail) != 2 ||
        size > UINT32_MAX || checksum > UINT32_MAX)
        return false;
    table.bsc_size = uint32_t(size);
    table.bsc_checksum = uint32_t(checksum);
    size_t rows = 0;
    while (std::getline(in, line)) {
        if (++rows > MAX_ROWS) return false;
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "var" || kind == "array") {
            NamedSlot slot;
            std::string place;
            unsigned long offset = 0, e1 = 0, e2 = 0;
            row >> slot.scope >> slot.name >> place >> offset;
            if (kind == "array") row >> e1 >> e2;
            if (row.fail() || !plain_word(slot.scope) || !plain_word(slot.name) ||
                !read_place(place, slot.global) || !in_16_bits(offset) || !in_16_bits(e1) ||
                !in_16_bits(e2) || (kind == "array" && e1 == 0))
                return false;
            slot.offset = uint16_t(offset);
            slot.extent1 = uint16_t(e1);
            slot.extent2 = uint16_t(e2);
            (kind == "var" ? table.variables : table.arrays).push_back(slot);
        } else if (kind == "index" || kind == "for") {
            CodeSite site;
            unsigned long offset = 0, e1 = 0, e2 = 0;
            row >> std::hex >> offset >> std::dec >> site.name;
            if (kind == "index") row >> e1 >> e2;
            // A site must lie inside the program the bsc line describes, so its offset must be
            // below bsc_size.
            if (row.fail() || offset >= table.bsc_size || !plain_word(site.name) ||
                !in_16_bits(e1) || !in_16_bits(e2) || (kind == "index" && e1 == 0))
                return false;
            site.offset = uint32_t(offset);
            site.extent1 = uint16_t(e1);
            site.extent2 = uint16_t(e2);
            table.sites.push_back(site);
        }
        // Other kinds belong to later versions of the file.
    }
    return true;
}

SymbolLoad load_symbol_file(const std::string& bsc_path, const uint8_t* bsc, size_t size,
                            SymbolTable& table) {
    const std::string path = symbol_file_path(bsc_path);
    struct stat info;
    // Any failure of stat, not only an absent file, is reported as missing rather than malformed.
    if (stat(path.c_str(), &info) != 0) return SymbolLoad::missing;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes, MAX_TEXT) ||
        !parse_symbol_file(std::string(bytes.begin(), bytes.end()), table))
        return SymbolLoad::malformed;
    // A table written for different .bsc bytes is emptied, so the caller is never left holding its
    // rows.
    if (table.bsc_size != size || table.bsc_checksum != bsc_checksum(bsc, size)) {
        table = SymbolTable{};
        return SymbolLoad::mismatched;
    }
    return SymbolLoad::loaded;
}
