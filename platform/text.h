// Small text helpers shared by the readers of text files (profiles, assembler
// sources) and by the command lines that print what a file holds.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

// The text without the white space (C locale) at either end.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A name from a file as a terminal may show it (UTF-8 already): control
// characters become visible escapes (\n, \r, \t, \xHH), so that a name can
// neither command the terminal nor break the lines and columns around it.
inline std::string printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        shown += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : escape;
    }
    return shown;
}
