// One source line cut into what the editor colours and matches: labels,
// words, strings, numbers and comments, as the compiler reads the line (a
// statement runs to the next ':' outside quotes; "REM " at a statement's start
// takes the rest of the line; an apostrophe comments out the rest of its
// statement). Columns are byte offsets into the line's UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

enum class TokenKind { label, keyword, builtin, name, string, number, comment, separator };

struct SourceToken {
    TokenKind kind;
    size_t start;
    size_t length;
    int statement;     // index of the statement in the line, from 0
    bool head = false; // the statement's first word
};

std::vector<SourceToken> tokenize_line(std::string_view line);

// The token's text.
inline std::string_view token_text(std::string_view line, const SourceToken& token) {
    return line.substr(token.start, token.length);
}
