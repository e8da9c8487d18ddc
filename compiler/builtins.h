// The built-in routine table: numbers 1 to 31, the byte behind OP_BUILTIN.
#pragma once

#include <string>

struct BuiltinRow {
    const char* name;
    int result; // 0 none, 1 number, 2 string
    int count;
    const char* pattern; // 'n' number, 'c' string, 'a' either (a type word precedes it)
    int number;
};

constexpr int BUILTIN_COUNT = 31;
extern const BuiltinRow g_builtins[BUILTIN_COUNT];

enum BuiltinNumber {
    BI_STRCPY = 2,
    BI_STRNCAT = 4,
    BI_SYSPUTCHAR = 6,
    BI_SYSPRTSTRG = 7,
    BI_PUTPCT = 14,
    BI_STRCAT = 25,
};

// The routine's number, 0 when the name is none.
int find_builtin(const std::string& name);
inline const BuiltinRow& builtin_row(int number) {
    return g_builtins[number - 1];
}
