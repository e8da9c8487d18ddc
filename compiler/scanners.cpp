/*
 * Walks NUL-terminated statement text for the statement handlers; each scanner gives a length or
 * position so the caller can step on. A double quote toggles a quoted state in which parentheses,
 * commas and delimiters do not count. split_arguments takes each argument with extract_item and
 * then finds the comma after it with next_comma, because extract_item's length is trimmed and
 * stops short of the delimiter.
 */
#include "compiler/scanners.h"

#include <climits>
#include <cstring>

int scan_name(const char* text, std::string& name) {
    name.clear();
    if (!is_letter(text[0])) return 0;
    int n = 0;
    // Dots and digits stay inside the name, so "a.b1$x" gives "A.B1$" and length 5; the '$' ends
    // it.
    while (is_letter(text[n]) || is_digit(text[n]) || text[n] == '_' || text[n] == '.')
        name += upper(text[n++]);
    if (text[n] == '$') name += text[n++];
    return n;
}

int extract_group(const char* text, std::string& group) {
    group.clear();
    if (text[0] != '(') return 0;
    // Depth starts at 0 because the opening '(' itself raises it to 1; "(A(1))+2" gives the group
    // "(A(1))" and length 6.
    int depth = 0;
    bool quoted = false;
    for (int i = 0; text[i]; ++i) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && --depth == 0) {
            group.assign(text, i + 1);
            return i + 1;
        }
    }
    // The text ended before the depth came back to 0.
    return 0;
}

int extract_item(const char* text, std::string& out, const char* delimiters) {
    // Only with ')' in the set does a ')' at depth 0 end the item, as the close of the enclosing
    // group.
    bool parens = std::strchr(delimiters, ')') != nullptr;
    bool quoted = false;
    int depth = 0;
    int i = 0;
    for (; text[i]; ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (parens && c == '(') {
            ++depth;
            continue;
        }
        if (parens && c == ')') {
            if (depth == 0) break;
            --depth;
            continue;
        }
        // A delimiter inside nested parentheses does not end the item: "A(1,2) ,B" with ",)" stops
        // at the comma at 7, and trimming gives 6.
        if (std::strchr(delimiters, c) && depth == 0) break;
    }
    // The returned length is the trimmed one, so it may fall short of the delimiter; callers find
    // the delimiter themselves.
    while (i > 0 && is_blank(text[i - 1]))
        --i;
    out.assign(text, i);
    return i;
}

namespace {

// The position of the next comma outside quotes and nested parentheses, or of the
// end of the text; depth is the nesting at which the walk starts.
int next_comma(const char* text, int i, int depth) {
    bool quoted = false;
    for (; text[i]; ++i) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            break;
    }
    return i;
}

} // namespace

int count_commas(const char* group) {
    // Empty text gives 0.
    if (!group[0]) return 0;
    int commas = 0;
    // Inside the group's own parentheses; its closing one ends the walk.
    for (int i = next_comma(group, 1, 0); group[i]; i = next_comma(group, i + 1, 0))
        ++commas;
    return commas;
}

std::vector<std::string> split_arguments(const std::string& group) {
    std::vector<std::string> args;
    // The group's inner text, without its parentheses.
    std::string inner = group.size() >= 2 ? group.substr(1, group.size() - 2) : std::string();
    int pos = 0;
    for (;;) {
        pos = skip_blanks(inner.c_str(), pos);
        std::string item;
        extract_item(inner.c_str() + pos, item, ",)");
        args.push_back(item);
        // Step over the item and its trailing blanks to the comma.
        int i = next_comma(inner.c_str(), pos, 0);
        // At the end, inner[i] is the string's terminating NUL.
        if (inner[i] != ',') break;
        pos = i + 1;
    }
    return args;
}

int skip_blanks(const char* text, int pos) {
    while (is_blank(text[pos]))
        ++pos;
    return pos;
}

int skip_separator(const char* text, int pos) {
    int start = pos;
    pos = skip_blanks(text, pos);
    // Exactly one character is skipped, whatever it is: "  ,  X" from 0 gives 5.
    if (text[pos]) ++pos;
    pos = skip_blanks(text, pos);
    return pos - start;
}

bool is_word_end(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

int copy_until_word_at(const char* text, const char* word, std::string& out) {
    out.clear();
    int len = int(std::strlen(word));
    bool quoted = false;
    for (int i = 0; text[i]; ++i) {
        // Quotes are toggled before the match test, so a word inside quotes is never matched.
        if (text[i] == '"') quoted = !quoted;
        if (!quoted) {
            int k = 0;
            while (k < len && text[i + k] && upper(text[i + k]) == upper(word[k]))
                ++k;
            // "A=1 THEN 20" with "THEN" returns 4 and copies "A=1".
            if (k == len && is_word_end(text[i + k])) {
                while (!out.empty() && is_blank(out.back()))
                    out.pop_back();
                return i;
            }
        }
        // Quoted text is upper-cased too.
        out += upper(text[i]);
    }
    return -1;
}

bool copy_until_word(const char* text, const char* word, std::string& out) {
    return copy_until_word_at(text, word, out) >= 0;
}

int argument_type(CompilerContext* ctx, const char* text) {
    int pos = skip_blanks(text, 0);
    char c = text[pos];
    if (is_letter(c)) {
        std::string name;
        scan_name(text + pos, name);
        return name.back() == '$' ? 2 : 1;
    }
    if (is_digit(c) || c == '+' || c == '-') return 1;
    if (c == '"') return 2;
    // A parenthesis is judged by the first character inside it.
    if (c == '(') return argument_type(ctx, text + pos + 1);
    return 0;
}

long read_decimal(const char* text) {
    long long value = 0;
    for (int i = 0; is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Saturates at INT_MAX: "99999999999" gives 2147483647. Reading stops at the first
        // non-digit, so "12AB" gives 12.
        if (value > INT_MAX) return INT_MAX;
    }
    return long(value);
}
