/*
 * Maps the first word or words of a statement to its handler and statement number.
 * g_statementTable lists keywords in byte order, g_statementIndex gives each initial letter's
 * first row, and compile-time checks hold both to that layout. find_statement scans from the
 * letter's row for the longest keyword that matches. When none does, it falls back to
 * classify_plain_statement, which tells an assignment from a procedure call by the name and what
 * follows it.
 */
#include "compiler/statement_table.h"

#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

// Sorted by keyword in byte order, so that a keyword comes directly before the
// longer keywords that begin with it. Rows without a handler reserve their word.
constexpr StatementEntry g_statementTable[STATEMENT_COUNT] = {
    {"AS", 2, nullptr, 1},
    {"CALL", 4, nullptr, 2},
    {"CASE", 4, handle_case, 3},
    {"CASE ELSE", 9, handle_case_else, 4},
    {"CLS", 3, handle_cls, 5},
    {"COMMON", 6, handle_common, 6},
    {"CONST", 5, handle_const, 6},
    {"DATA", 4, handle_data, 7},
    {"DEC", 3, handle_dec, 8},
    {"DECLARE", 7, handle_declare, 9},
    {"DEF", 3, handle_def, 10},
    {"DIM", 3, handle_dim, 11},
    {"DO", 2, handle_do, 12},
    {"DO UNTIL", 8, handle_do_until, 13},
    {"DO WHILE", 8, handle_do_while, 14},
    {"ELSE", 4, handle_else, 15},
    {"ELSE IF", 7, handle_else_if, 16},
    {"END", 3, handle_end, 17},
    {"END FUNCTION", 12, handle_end_function, 18},
    {"END IF", 6, handle_end_if, 19},
    {"END SELECT", 10, handle_end_select, 20},
    {"END SUB", 7, handle_end_sub, 21},
    {"ERASE", 5, nullptr, 22},
    {"EXIT", 4, nullptr, 23},
    {"EXIT DO", 7, handle_exit_do, 24},
    {"EXIT FOR", 8, handle_exit_for, 25},
    {"EXIT IF", 7, handle_exit_if, 26},
    {"FOR", 3, handle_for, 27},
    {"FUNCTION", 8, handle_function, 28},
    {"GOSUB", 5, handle_gosub, 29},
    {"GOTO", 4, handle_goto, 30},
    {"IF", 2, handle_if, 31},
    {"INC", 3, handle_inc, 32},
    {"INPUT", 5, handle_input, 33},
    {"LET", 3, handle_let, 34},
    {"LOOP", 4, handle_loop, 35},
    {"LOOP UNTIL", 10, handle_loop_until, 36},
    {"LOOP WHILE", 10, handle_loop_while, 37},
    {"NEXT", 4, handle_next, 38},
    {"ON", 2, handle_on, 39},
    {"PAUSE", 5, handle_pause, 93},
    {"PRINT", 5, handle_print, 40},
    {"QUIT", 4, nullptr, 41},
    {"READ", 4, handle_read, 42},
    {"REM", 3, handle_rem, 43},
    {"RESTORE", 7, handle_restore, 94},
    {"RETURN", 6, handle_return, 44},
    {"SELECT CASE", 11, handle_select_case, 45},
    {"SHARED", 6, nullptr, 46},
    {"STEP", 4, nullptr, 47},
    {"STOP", 4, handle_stop, 48},
    {"SUB", 3, handle_sub, 49},
    {"THEN", 4, nullptr, 50},
    {"TO", 2, nullptr, 51},
    {"UNTIL", 5, nullptr, 52},
    {"WEND", 4, handle_wend, 53},
    {"WHILE", 5, handle_while, 54},
    {"XPRINT", 6, handle_xprint, 91},
};

// Each entry is the row of the first keyword with that letter: D, at index 3, holds 7 for DATA. A
// letter with no keyword holds -1, and index_matches checks every entry at compile time.
constexpr int g_statementIndex[26] = {
    0,  -1, 1,  7,  15, 27, 29, -1, 31, -1, -1, 34, -1, // A to M
    38, 39, 40, 42, 43, 47, 52, 54, -1, 55, 57, -1, -1, // N to Z
};

// The table is kept by hand; these keep it right.
namespace {
constexpr int keyword_length(const char* keyword) {
    int n = 0;
    while (keyword[n])
        ++n;
    return n;
}
// Byte order, as find_statement compares.
constexpr bool keyword_before(const char* a, const char* b) {
    int i = 0;
    while (a[i] && a[i] == b[i])
        ++i;
    // On a shared prefix the shorter keyword sorts first, because its terminating zero is below
    // any byte, so "DO" comes before "DO UNTIL". Equal strings are not before each other, so a
    // duplicated row fails sorted().
    return uint8_t(a[i]) < uint8_t(b[i]);
}
constexpr bool lengths_match() {
    for (const StatementEntry& e : g_statementTable)
        if (e.length != keyword_length(e.keyword)) return false;
    return true;
}
constexpr bool sorted() {
    for (int row = 1; row < STATEMENT_COUNT; ++row)
        if (!keyword_before(g_statementTable[row - 1].keyword, g_statementTable[row].keyword))
            return false;
    return true;
}
constexpr bool index_matches() {
    for (int letter = 0; letter < 26; ++letter) {
        int first = -1;
        for (int row = 0; row < STATEMENT_COUNT && first < 0; ++row)
            if (g_statementTable[row].keyword[0] == 'A' + letter) first = row;
        if (g_statementIndex[letter] != first) return false;
    }
    return true;
}
static_assert(lengths_match(), "a keyword's length is not its length");
static_assert(sorted(), "the keywords are not in byte order");
static_assert(index_matches(), "g_statementIndex does not name each letter's first row");
} // namespace

int find_statement(CompilerContext* ctx, Statement* st, const char* text, int position,
                   StatementHandler* handler) {
    const char* t = text + skip_blanks(text, position);
    if (!is_letter(t[0])) return -1;
    int first = g_statementIndex[upper(t[0]) - 'A'];
    int match = -1;
    // A first of -1 skips the loop. Because rows are in byte order, text that compares below a
    // keyword cannot match any later row, so the scan stops there. A later full match replaces an
    // earlier one, so the longest keyword wins. For "END IF" the END row matches first, END
    // FUNCTION compares higher and is passed over, END IF replaces END, and END SELECT compares
    // lower and ends the scan.
    for (int row = first; row >= 0 && row < STATEMENT_COUNT; ++row) {
        const StatementEntry& e = g_statementTable[row];
        int k = 0;
        while (k < e.length && uint8_t(upper(t[k])) == uint8_t(e.keyword[k]))
            ++k;
        if (k < e.length) {
            if (uint8_t(upper(t[k])) < uint8_t(e.keyword[k])) break;
            continue;
        }
        if (is_word_end(t[k])) match = row;
    }
    if (match >= 0) {
        *handler = g_statementTable[match].handler;
        st->number = g_statementTable[match].number;
        return g_statementTable[match].length;
    }
    // Number 0 marks a statement with no keyword; its length is 0 whichever way it is classified.
    st->number = 0;
    switch (classify_plain_statement(ctx, st, text)) {
    case 1:
        *handler = handle_assignment;
        return 0;
    case 0:
        *handler = handle_procedure_call;
        return 0;
    default:
        return -1;
    }
}

int classify_plain_statement(CompilerContext* ctx, Statement* st, const char* text) {
    std::string name;
    int pos = skip_blanks(text, st->position);
    int length = scan_name(text + pos, name);
    if (!length) return -1;
    // The name is left NUL-terminated in st->work2 for the handler that follows.
    name.copy(st->work2.data(), name.size());
    st->work2[name.size()] = '\0';
    pos += length;
    // NAME( is a call only when find_procedure gives a nonzero procedure. Then the current
    // position is kept in saved_position and position holds that procedure's number. Otherwise it
    // is an assignment to an array element, marked by element = 1.
    if (text[pos] == '(') {
        if (int procedure = find_procedure(ctx, name)) {
            st->saved_position = st->position;
            st->position = uint16_t(procedure);
            return 0;
        }
        st->element = 1;
        return 1;
    }
    // Without a parenthesis only NAME followed by '=' is an assignment; anything else is no
    // statement.
    pos = skip_blanks(text, pos);
    return text[pos] == '=' ? 1 : -1;
}
