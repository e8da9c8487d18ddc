/*
 * Cuts one line's UTF-8 bytes into tokens in a single left-to-right scan. A leading label (a line
 * number, or a name alone with its colon) is taken first. The main loop then splits statements on
 * ':' and tags each token with its statement index, and it flags a word that heads its statement.
 * comment_end and starts_rem apply the two comment rules. Only ASCII letters and digits start
 * words and numbers, so other bytes show up only inside strings and comments.
 */
#include "halden/editing/source_tokens.h"

#include "halden/editing/quillo_words.h"

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_name_char(char c) {
    // The '.' makes "A.B" one name, though a name label may not contain one.
    return is_letter(c) || is_digit(c) || c == '_' || c == '.';
}

// From an apostrophe to the end of its statement: the next ':' outside quotes.
size_t comment_end(std::string_view line, size_t from) {
    // Toggles on each '"' so that in "' say \"a:b\"" the ':' inside the quotes does not end the
    // comment.
    bool quoted = false;
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return line.size();
}

bool starts_rem(std::string_view rest) {
    if (rest.size() < 3 || upper_ascii(rest.substr(0, 3)) != "REM") return false;
    // "REM" (any case) must be followed by a blank or the line's end, so "REMARK" stays a name.
    return rest.size() == 3 || is_blank(rest[3]);
}
} // namespace

std::vector<SourceToken> tokenize_line(std::string_view line) {
    std::vector<SourceToken> tokens;
    size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    // A line-number label, or a name standing alone with its colon.
    if (i < line.size() && is_digit(line[i])) {
        size_t end = i;
        while (end < line.size() && is_digit(line[end]))
            ++end;
        // Digits followed by a blank, a letter, ':' or the end make a label: "10PRINT" gives label
        // 10 and then PRINT, while "1.5" or "1+2" falls through to the main loop.
        if (end == line.size() || is_blank(line[end]) || is_letter(line[end]) || line[end] == ':') {
            tokens.push_back({TokenKind::label, i, end - i, 0});
            i = end;
        }
    } else if (i < line.size() && is_letter(line[i])) {
        size_t end = i;
        while (end < line.size() &&
               (is_letter(line[end]) || is_digit(line[end]) || line[end] == '_'))
            ++end;
        size_t after = end + 1;
        while (after < line.size() && is_blank(line[after]))
            ++after;
        // The colon must be followed only by blanks, so "Top: PRINT" is not a label line and is
        // cut as ordinary statements.
        if (end < line.size() && line[end] == ':' && after == line.size() &&
            !starts_rem(line.substr(i))) {
            tokens.push_back({TokenKind::label, i, end + 1 - i, 0});
            return tokens;
        }
    }

    int statement = 0;
    // Stays true after a digit label, so in "10 REM x" the REM still starts a comment and in "10
    // PRINT" PRINT is a head.
    bool at_start = true;
    while (i < line.size()) {
        char c = line[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        if (at_start && starts_rem(line.substr(i))) {
            tokens.push_back({TokenKind::comment, i, line.size() - i, statement});
            break;
        }
        if (c == ':') {
            // The separator keeps the index of the statement it ends; the tokens after it take the
            // next index.
            tokens.push_back({TokenKind::separator, i, 1, statement});
            ++statement;
            at_start = true;
            ++i;
            continue;
        }
        // Captured before the reset: a string or number that opens a statement also clears
        // at_start, so a later word is not a head.
        bool head = at_start;
        at_start = false;
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed string runs to the line's end; a ':' inside a string never splits the
            // statement, because the whole string is consumed here.
            size_t end = close == std::string_view::npos ? line.size() : close + 1;
            tokens.push_back({TokenKind::string, i, end - i, statement});
            i = end;
        } else if (c == '\'') {
            // The ':' that ends the comment is left unconsumed, so it becomes a separator and the
            // next statement is cut normally.
            size_t end = comment_end(line, i);
            tokens.push_back({TokenKind::comment, i, end - i, statement});
            i = end;
        } else if (is_digit(c) || (c == '.' && i + 1 < line.size() && is_digit(line[i + 1]))) {
            size_t end = i;
            // Digits and dots in any mix, so "1.2.3" is one token; in "1E5" the 'E' stops the
            // number and "E5" becomes a name.
            while (end < line.size() && (is_digit(line[end]) || line[end] == '.'))
                ++end;
            tokens.push_back({TokenKind::number, i, end - i, statement});
            i = end;
        } else if (is_letter(c)) {
            size_t end = i;
            while (end < line.size() && is_name_char(line[end]))
                ++end;
            // At most one trailing '$' belongs to the word, as in "CHR$".
            if (end < line.size() && line[end] == '$') ++end;
            WordKind kind = word_kind(line.substr(i, end - i));
            // Statement words and operator words such as MOD both become keyword tokens.
            TokenKind token = kind == WordKind::builtin ? TokenKind::builtin
                              : kind == WordKind::none  ? TokenKind::name
                                                        : TokenKind::keyword;
            tokens.push_back({token, i, end - i, statement, head});
            i = end;
        } else {
            // An operator or a character the compiler will refuse; the next
            // lead byte of a multi-byte character starts anew.
            ++i;
            // Skips UTF-8 continuation bytes (10xxxxxx), so "中文" is skipped as whole characters
            // and yields no token.
            while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return tokens;
}
