// The one list of built-in routines, the numbers 1 to 31 behind OP_BUILTIN: the
// routine's name in Quillo source, its result (0 none, 1 number, 2 string), its
// argument pattern ('n' number, 'c' string, 'a' either, a type word before it)
// and its handler, bi_<handler> in the interpreter. A routine's number is its
// place in the list. The compiler's routine table and the interpreter's dispatch
// are both made from it.
#pragma once

// Each row is X(id, name, result, pattern, handler), and its place fixes the routine number stored
// in compiled code, so inserting or moving a row renumbers every routine after it. PUTPCT's fifth
// pattern letter is 'c', but the decoder reads a code address in that place. CHR$ returns a
// string, and its id drops the dollar sign.
#define QUILLO_BUILTINS(X)                                                                         \
    X(STRCMP, "STRCMP", 1, "cc", strcmp)                                                           \
    X(STRCPY, "STRCPY", 0, "cc", strcpy)                                                           \
    X(STRLEN, "STRLEN", 1, "c", strlen)                                                            \
    X(STRNCAT, "STRNCAT", 0, "ccn", strncat)                                                       \
    X(STRNCMP, "STRNCMP", 1, "ccn", strncmp)                                                       \
    X(SYSPUTCHAR, "SYSPUTCHAR", 0, "nnn", sysputchar)                                              \
    X(SYSPRTSTRG, "SYSPRTSTRG", 0, "nna", sysprtstrg)                                              \
    X(CLSPART, "CLSPART", 0, "nnnn", clspart)                                                      \
    X(CIRCLE, "CIRCLE", 0, "nnn", circle)                                                          \
    X(LINE, "LINE", 0, "nnnn", line)                                                               \
    X(BOX, "BOX", 0, "nnnn", box)                                                                  \
    X(PSET, "PSET", 0, "nnn", pset)                                                                \
    X(FILLRECT, "FILLRECT", 0, "nnnn", fillrect)                                                   \
    X(PUTPCT, "PUTPCT", 0, "nnnnc", putpct)                                                        \
    X(LINECLEAR, "LINECLEAR", 0, "nnnn", lineclear)                                                \
    X(CIRCLECLEAR, "CIRCLECLEAR", 0, "nnn", circleclear)                                           \
    X(RECTCLEAR, "RECTCLEAR", 0, "nnnn", rectclear)                                                \
    X(GETKEY, "GETKEY", 1, "", getkey)                                                             \
    X(ABS, "ABS", 1, "n", abs)                                                                     \
    X(INT, "INT", 1, "n", int)                                                                     \
    X(RND, "RND", 1, "n", rnd)                                                                     \
    X(VAL, "VAL", 1, "c", val)                                                                     \
    X(FILLCIRCLE, "FILLCIRCLE", 0, "nnn", fillcircle)                                              \
    X(LCDREVERSE, "LCDREVERSE", 0, "nnnn", lcdreverse)                                             \
    X(STRCAT, "STRCAT", 0, "cc", strcat)                                                           \
    X(LOCATE, "LOCATE", 0, "nn", locate)                                                           \
    X(DELAY, "DELAY", 0, "n", delay)                                                               \
    X(TIMEROPEN, "TIMEROPEN", 0, "n", timeropen)                                                   \
    X(TIMERCLOSE, "TIMERCLOSE", 0, "", timerclose)                                                 \
    X(KEYDETECT, "KEYDETECT", 1, "", keydetect)                                                    \
    X(CHR, "CHR$", 2, "n", chr)

// BI_STRCMP = 1 ... BI_CHR = 31.
enum BuiltinNumber {
    // BI_NONE takes 0 so that the first row gets 1, which is the lowest routine byte the decoder
    // accepts.
    BI_NONE = 0,
// Expands each row to BI_<id>, numbered by its position after BI_NONE.
#define QUILLO_BUILTIN_ENUM(id, name, result, pattern, handler) BI_##id,
    QUILLO_BUILTINS(QUILLO_BUILTIN_ENUM)
#undef QUILLO_BUILTIN_ENUM
        BI_END
};
// BI_END lies one past the last routine; with BI_NONE at 0 the count is BI_END - 1, which is 31
// for the list as it stands.
constexpr int BUILTIN_COUNT = BI_END - 1;
// Fails the build when a row is added or removed, so the count and the first and last numbers must
// be checked again whenever the list changes.
static_assert(BUILTIN_COUNT == 31 && BI_STRCMP == 1 && BI_CHR == 31);

// What the decoder needs of a routine to know how many operands follow and which of them are
// strings.
struct BuiltinInfo {
    // The spelling in Quillo source, which for CHR$ differs from the enum id.
    const char* name;
    int result; // 0 none, 1 number, 2 string
    // One letter per argument, so its length is the argument count; for 'a' a type word comes
    // before the value in the code stream.
    const char* pattern;
};
// Entry n - 1 describes routine n.
inline constexpr BuiltinInfo g_builtinList[BUILTIN_COUNT] = {
#define QUILLO_BUILTIN_ROW(id, name, result, pattern, handler) {name, result, pattern},
    QUILLO_BUILTINS(QUILLO_BUILTIN_ROW)
#undef QUILLO_BUILTIN_ROW
};
