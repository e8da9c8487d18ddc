/*
 * Expands the QUILLO_BUILTINS list into rows whose count is the pattern's length; find_builtin
 * searches the names in order and gives the row's BI_ number, 0 when absent.
 */
#include "compiler/builtins.h"

#include <string_view>

const BuiltinRow g_builtins[BUILTIN_COUNT] = {
#define QUILLO_BUILTIN_ROW(id, name, result, pattern, handler)                                     \
    {name, result, int(std::string_view(pattern).size()), pattern, BI_##id},
    QUILLO_BUILTINS(QUILLO_BUILTIN_ROW)
#undef QUILLO_BUILTIN_ROW
};

int find_builtin(const std::string& name) {
    for (const BuiltinRow& row : g_builtins)
        if (name == row.name) return row.number;
    return 0;
}
