// Prints the compiler's own lists, for the doc tests to check the reference
// against: one line per statement keyword that compiles ("statement WORD"), per
// built-in routine ("builtin NAME") and per compile message ("message N TEXT").
#include <cstdio>
#include <string>

#include "compiler/compile_messages.h"
#include "compiler/language_words.h"

int main() {
    for (const std::string& word : statement_keywords())
        std::printf("statement %s\n", word.c_str());
    for (const std::string& name : builtin_names())
        std::printf("builtin %s\n", name.c_str());
    for (int n = 0; n < COMPILE_MESSAGE_COUNT; ++n)
        std::printf("message %d %s\n", n, g_compileMessages[n]);
    return 0;
}
