// The keyword table and the matching of a statement to its handler.
#pragma once

#include "compiler/compiler_context.h"

struct StatementEntry {
    const char* keyword; // upper case; two words have exactly one blank between them
    int length;
    StatementHandler handler; // none for reserved words and for handlers still to come
    int number;
};

constexpr int STATEMENT_COUNT = 58;
extern const StatementEntry g_statementTable[STATEMENT_COUNT];
// First row for each letter A to Z, -1 for letters without keywords.
extern const int g_statementIndex[26];

// Statement numbers the driver looks at.
enum StatementNumber {
    ST_DECLARE = 9,
    ST_DIM = 11,
    ST_END_FUNCTION = 18,
    ST_END_SUB = 21,
    ST_FOR = 27,
    ST_FUNCTION = 28,
    ST_SUB = 49,
};

// The keyword length (0 for an assignment or a procedure call) with the handler
// stored through handler, or -1 when the text is no statement.
int find_statement(CompilerContext* ctx, Statement* st, const char* text, int position,
                   StatementHandler* handler);
// 1 assignment, 0 procedure call, -1 neither.
int classify_plain_statement(CompilerContext* ctx, Statement* st, const char* text);
