// The statements and built-in routines of the language with their syntax and a
// sentence each, for completion, hovers and the F1 help. The statement words
// and the routines' names and argument types come from the compiler's own
// tables; only the wording is kept here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LanguageEntry {
    enum Kind { statement, builtin } kind = statement;
    std::string name;                    // "PRINT", "END IF", "LOCATE", "CHR$"
    std::string syntax;                  // "LOCATE(行, 列)"
    std::string summary;                 // one sentence, Chinese
    std::vector<std::string> parameters; // built-ins: the parameter names, in order
    int result = 0;                      // built-ins: 0 none, 1 number, 2 string
};

// Statements first (in keyword order), then the built-ins in routine order.
const std::vector<LanguageEntry>& language_entries();
// The entry for a word, any case; for a word that begins a two-word keyword the
// one-word entry ("END"), and next_word picks the longer one ("END" + "IF").
const LanguageEntry* find_language_entry(std::string_view word, std::string_view next_word = {});
