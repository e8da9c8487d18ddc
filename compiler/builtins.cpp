#include "builtins.h"

const BuiltinRow g_builtins[BUILTIN_COUNT] = {
    {"STRCMP", 1, 2, "cc", 1},       {"STRCPY", 0, 2, "cc", 2},
    {"STRLEN", 1, 1, "c", 3},        {"STRNCAT", 0, 3, "ccn", 4},
    {"STRNCMP", 1, 3, "ccn", 5},     {"SYSPUTCHAR", 0, 3, "nnn", 6},
    {"SYSPRTSTRG", 0, 3, "nna", 7},  {"CLSPART", 0, 4, "nnnn", 8},
    {"CIRCLE", 0, 3, "nnn", 9},      {"LINE", 0, 4, "nnnn", 10},
    {"BOX", 0, 4, "nnnn", 11},       {"PSET", 0, 3, "nnn", 12},
    {"FILLRECT", 0, 4, "nnnn", 13},  {"PUTPCT", 0, 5, "nnnnc", 14},
    {"LINECLEAR", 0, 4, "nnnn", 15}, {"CIRCLECLEAR", 0, 3, "nnn", 16},
    {"RECTCLEAR", 0, 4, "nnnn", 17}, {"GETKEY", 1, 0, "", 18},
    {"ABS", 1, 1, "n", 19},          {"INT", 1, 1, "n", 20},
    {"RND", 1, 1, "n", 21},          {"VAL", 1, 1, "c", 22},
    {"FILLCIRCLE", 0, 3, "nnn", 23}, {"LCDREVERSE", 0, 4, "nnnn", 24},
    {"STRCAT", 0, 2, "cc", 25},      {"LOCATE", 0, 2, "nn", 26},
    {"DELAY", 0, 1, "n", 27},        {"TIMEROPEN", 0, 1, "n", 28},
    {"TIMERCLOSE", 0, 0, "", 29},    {"KEYDETECT", 1, 0, "", 30},
    {"CHR$", 2, 1, "n", 31},
};

int find_builtin(const std::string& name) {
    for (const BuiltinRow& row : g_builtins)
        if (name == row.name) return row.number;
    return 0;
}
