/*
 * Builds the word lists from the compiler's own tables, in table order: a statement keyword only
 * when its row has a handler, and every built-in's name.
 */
#include "compiler/language_words.h"

#include "compiler/builtins.h"
#include "compiler/statement_table.h"

std::vector<std::string> statement_keywords() {
    std::vector<std::string> words;
    for (const StatementEntry& row : g_statementTable)
        if (row.handler) words.push_back(row.keyword);
    return words;
}

std::vector<std::string> builtin_names() {
    std::vector<std::string> names;
    for (const BuiltinRow& row : g_builtins)
        names.push_back(row.name);
    return names;
}
