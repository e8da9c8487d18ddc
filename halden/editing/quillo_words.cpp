/*
 * Builds, once, the table of words the editor recognises, from the language reference plus fixed
 * lists of reserved words and operators, and answers lookups on it. make_words fills the table in
 * a fixed order and keeps only the first entry for each word, so a word's kind and help come from
 * its earliest source. find_quillo_word, word_kind and quillo_help search that table
 * case-insensitively.
 */
#include "halden/editing/quillo_words.h"

#include <set>

#include "diagnostics/language_reference.h"

namespace {
// Words the compiler reserves that begin no statement of their own, and the
// operator words of expressions: coloured, not explained.
const char* const RESERVED[] = {"AS",     "CALL", "ERASE", "EXIT", "QUIT",
                                "SHARED", "STEP", "THEN",  "TO",   "UNTIL"};
const char* const OPERATORS[] = {"AND", "EQV", "IMP", "MOD", "NOT", "OR", "XOR"};

std::vector<QuilloWord> make_words() {
    std::vector<QuilloWord> words;
    std::set<std::string> seen;
    auto add = [&](const std::string& word, WordKind kind, const std::string& syntax,
                   const std::string& summary) {
        // The set rejects a repeated word, so the first add wins: a word added as a statement
        // keeps that kind even if a builtin of the same name follows.
        if (seen.insert(word).second) words.push_back({word, kind, syntax, summary});
    };
    // "END IF" and "SELECT CASE" are statements; each of their words is a
    // keyword, explained by the entry it begins, or by the first that uses it.
    for (const LanguageEntry& entry : language_entries()) {
        if (entry.kind != LanguageEntry::statement) continue;
        // Splits a statement name on single spaces: "END IF" gives END and IF, each explained by
        // its own entry when it has one, otherwise by this statement's.
        size_t start = 0;
        while (start < entry.name.size()) {
            size_t end = entry.name.find(' ', start);
            if (end == std::string::npos) end = entry.name.size();
            const LanguageEntry* own = find_language_entry(entry.name.substr(start, end - start));
            add(entry.name.substr(start, end - start), WordKind::statement,
                own ? own->syntax : entry.syntax, own ? own->summary : entry.summary);
            start = end + 1;
        }
    }
    for (const char* word : RESERVED)
        add(word, WordKind::statement, word, "");
    for (const char* word : OPERATORS)
        add(word, WordKind::operator_word, std::string("a ") + word + " b", "");
    for (const LanguageEntry& entry : language_entries())
        if (entry.kind == LanguageEntry::builtin)
            add(entry.name, WordKind::builtin, entry.syntax, entry.summary);
    return words;
}
} // namespace

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

const std::vector<QuilloWord>& quillo_words() {
    // Function-local static: built on the first call and shared after that.
    static const std::vector<QuilloWord> words = make_words();
    return words;
}

const QuilloWord* find_quillo_word(std::string_view word) {
    const std::string upper = upper_ascii(word);
    for (const QuilloWord& entry : quillo_words())
        if (entry.word == upper) return &entry;
    return nullptr;
}

WordKind word_kind(std::string_view word) {
    const QuilloWord* entry = find_quillo_word(word);
    return entry ? entry->kind : WordKind::none;
}

QuilloHelp quillo_help(std::string_view word, std::string_view next_word) {
    QuilloHelp help;
    // A language entry, which can use next_word to pick a two-word statement, takes precedence
    // over the word table.
    if (const LanguageEntry* entry = find_language_entry(word, next_word)) {
        help.syntax = entry->syntax;
        help.summary = entry->summary;
    } else if (const QuilloWord* known = find_quillo_word(word)) {
        help.syntax = known->syntax;
        help.summary = known->summary;
    }
    return help;
}
