// The words the editor knows by name: statement keywords and operator words
// (highlighted, completed, explained by F1) and the built-in routines with
// their parameter lists, from the diagnostics engine's language table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class WordKind { none, statement, operator_word, builtin };

struct QuilloWord {
    std::string word; // upper case, as the compiler matches it
    WordKind kind;
    std::string syntax;  // one line: "LOCATE(row, column)"
    std::string summary; // one sentence, possibly empty
};

// Every known word, statements first, then operators, then built-ins.
const std::vector<QuilloWord>& quillo_words();
// The kind of a single word (case-insensitive); "END" and "IF" are statement
// words on their own.
WordKind word_kind(std::string_view word);
// The entry for a word, or null.
const QuilloWord* find_quillo_word(std::string_view word);
std::string upper_ascii(std::string_view text);

// What F1 shows for a word: its syntax line and a sentence; the word after it
// picks a two-word statement ("END" "IF"). Empty for a word that is none.
struct QuilloHelp {
    std::string syntax;
    std::string summary;
};
QuilloHelp quillo_help(std::string_view word, std::string_view next_word = {});
