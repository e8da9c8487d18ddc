// The compiler's built-in routine table, made from the one list in
// icode/builtins.h: numbers 1 to 31, the byte behind OP_BUILTIN.
#pragma once

#include <string>

#include "icode/builtins.h"

struct BuiltinRow {
    const char* name;
    int result; // 0 none, 1 number, 2 string
    int count;
    const char* pattern; // 'n' number, 'c' string, 'a' either (a type word precedes it)
    int number;
};

extern const BuiltinRow g_builtins[BUILTIN_COUNT];

// The routine's number, 0 when the name is none.
int find_builtin(const std::string& name);
inline const BuiltinRow& builtin_row(int number) {
    return g_builtins[number - 1];
}
