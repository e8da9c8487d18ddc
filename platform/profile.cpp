/*
 * Reads and writes INI files by loading the whole file as lines and scanning them. section_of
 * recognises headers, split_entry recognises key=value lines, and same_name compares names without
 * ASCII case. Reads return the first matching key under any header of the section. A write changes
 * that line in place or inserts a new one, then writes every line back with "\n" endings.
 */
#include "platform/profile.h"
#include "platform/text.h"

#include "platform/byte_file.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    if (!read_whole_file(path, bytes)) return lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            // A trailing carriage return is dropped so CRLF files read the same; a missing file
            // gives no lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += char(b);
        }
    }
    // A last line without a newline is kept, but an empty one is not, so a final newline adds no
    // line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> section_of(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Text after the first ']' is ignored: "[ Main ] x" names the section "Main".
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// The key and value of a "key=value" line.
bool split_entry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    // The comment check uses the trimmed line, so an indented ';' still marks a comment.
    if (t.empty() || t.front() == ';') return false;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

std::optional<std::string> find_value(const std::string& path, const std::string& section,
                                      const std::string& key) {
    bool inside = false;
    for (const std::string& line : read_lines(path)) {
        if (auto name = section_of(line)) {
            // Each header resets inside, so a section whose name appears again later in the file
            // is searched again.
            inside = same_name(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inside && split_entry(line, k, v) && same_name(k, key)) return std::string(v);
    }
    return std::nullopt;
}

} // namespace

std::string profile_get_string(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& fallback) {
    auto value = find_value(path, section, key);
    if (!value) return fallback;
    std::string v = *value;
    // Only a matching pair is removed: a value of "abc" in quotes gives abc, while a single quote
    // character is left as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

long long profile_get_int(const std::string& path, const std::string& section,
                          const std::string& key, long long fallback) {
    auto value = find_value(path, section, key);
    if (!value) return fallback;
    const std::string& v = *value;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
        n = n * 10 + (v[i] - '0');
        // With a value of "-12abc" the loop stops at 'a' and returns -12; a value with no digits
        // returns 0.
        if (n > (1LL << 40)) break; // far beyond any setting; stops overflow
    }
    return negative ? -n : n;
}

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
    std::vector<std::string> lines = read_lines(path);
    std::string entry = key + "=" + value;
    bool inside = false, done = false;
    size_t last_of_section = 0;
    bool have_section = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = section_of(lines[i])) {
            inside = same_name(*name, section);
            if (inside) {
                have_section = true;
                // last_of_section starts at the header, so an empty section gets its new entry
                // right after it. It then moves to each later entry line of the section.
                last_of_section = i;
            }
            continue;
        }
        std::string_view k, v;
        if (!inside) continue;
        if (split_entry(lines[i], k, v)) {
            if (same_name(k, key)) {
                lines[i] = std::string(k) + "=" + value; // the key keeps its spelling
                done = true;
            } else {
                last_of_section = i;
            }
        }
    }
    if (!done) {
        if (have_section) {
            // Inserted after the last entry, so blank or comment lines that follow that entry stay
            // after the new one.
            lines.insert(lines.begin() + long(last_of_section) + 1, entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return write_whole_file(path, text.data(), text.size());
}
