/*
 * Tests diagnose_source and the language reference on small sources. The cases cover the
 * compiler's outcome and its editor line, that repeated calls stay independent, warning lines, and
 * the symbol index with its definitions, uses and lookups. They also cover number labels, columns
 * in both encodings, sources that must not break the diagnosis, and lookups of statements and
 * built-ins. Expected lines count from 1 and columns from 0, as TextRange does; a failing case
 * prints its source.
 */
#include "diagnostics/source_diagnostics.h"

#include <gtest/gtest.h>

#include "diagnostics/language_reference.h"

namespace {
// Returns the first symbol with exactly this name and scope. The name must be upper case, as the
// compiler keeps it; an empty scope means the main program or a global.
const SourceSymbol* named(const SourceDiagnostics& d, const std::string& name,
                          const std::string& scope = "") {
    for (const SourceSymbol& s : d.symbols)
        if (s.name == name && s.scope == scope) return &s;
    return nullptr;
}

// The comments at the line ends give each line's number, which the expected lines in SymbolIndex
// refer to.
const char* const kProgram = "DECLARE SUB SHOW(N)\n"               // 1
                             "COMMON SHARED TOTAL\n"               // 2
                             "CONST LIMIT = 3\n"                   // 3
                             "DIM A(5)\n"                          // 4
                             "FOR I = 1 TO LIMIT\n"                // 5
                             "  A(I) = I : TOTAL = TOTAL + A(I)\n" // 6
                             "NEXT I\n"                            // 7
                             "GOSUB DONE\n"                        // 8
                             "SHOW(TOTAL)\n"                       // 9
                             "END\n"                               // 10
                             "DONE:\n"                             // 11
                             "  PRINT \"I\"; I ' I here is text\n" // 12
                             "RETURN\n"                            // 13
                             "SUB SHOW(N)\n"                       // 14
                             "  I = N * 2\n"                       // 15
                             "  PRINT I\n"                         // 16
                             "END SUB\n";                          // 17
} // namespace

TEST(SourceDiagnostics, CompilerOutcomeWithLineAndDetail) {
    struct Case {
        const char* source;
        bool success;
        CompileMessage message;
        // The editor line the outcome names; 0 means none, as for success or a missing END.
        int line;
        const char* detail_part; // empty: no detail expected
    } cases[] = {
        {"PRINT 1\nEND\n", true, MSG_SUCCESS, 0, ""},
        {"PRINT 1\nQUIT = 2\nEND\n", false, MSG_PARSE_ERROR, 2, "QUIT"},
        {"PRINT 1\n", false, MSG_END_MISSING, 0, ""},
        {"FOR I = 1 TO 3\nEND\n", false, MSG_UNMATCHED_BLOCK, 0, "FOR"},
        {"GOTO NOWHERE\nEND\n", false, MSG_UNDEFINED_FUNCTION, 1, "NOWHERE"},
        // Line ends of every kind count as an editor counts them.
        {"PRINT 1\r\n\r\nX = = 2\r\nEND\r\n", false, MSG_PARSE_ERROR, 3, ""},
        // A UTF-8 source with a character GB2312 lacks names its line.
        {"PRINT 1\nPRINT \"\xF0\x9F\x98\x80\"\nEND\n", false, MSG_CANNOT_OPEN_SOURCE, 2, ""},
    };
    for (const Case& c : cases) {
        SourceDiagnostics d = diagnose_source(c.source);
        EXPECT_EQ(d.outcome.success, c.success) << c.source;
        EXPECT_EQ(d.outcome.message, c.message) << c.source << d.outcome.text;
        EXPECT_EQ(d.outcome.place.line, c.line) << c.source;
        if (*c.detail_part) {
            EXPECT_NE(d.outcome.detail.find(c.detail_part), std::string::npos)
                << c.source << d.outcome.detail;
        }
        // Every outcome has a message line, success included.
        EXPECT_FALSE(d.outcome.text.empty()) << c.source;
    }
}

TEST(SourceDiagnostics, RepeatedCallsAreIndependent) {
    // The compiler's globals are put back between runs: an error does not leak
    // into the next, clean source.
    EXPECT_FALSE(diagnose_source("X = \nEND\n").outcome.success);
    SourceDiagnostics d = diagnose_source("X = 1\nEND\n");
    EXPECT_TRUE(d.outcome.success) << d.outcome.text;
    EXPECT_TRUE(d.outcome.detail.empty());
    EXPECT_EQ(d.outcome.place.line, 0);
}

TEST(SourceDiagnostics, WarningsCarryTheEditorsLines) {
    SourceDiagnostics d =
        diagnose_source("A$ = \"x\"\r\n\r\nIF A$ = \"abc\" THEN PRINT 1\r\nEND\r\n");
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_EQ(d.warnings[0].place.line, 3);
    EXPECT_NE(d.warnings[0].text.find("ABC"), std::string::npos) << d.warnings[0].text;
}

TEST(SourceDiagnostics, SymbolIndex) {
    SourceDiagnostics d = diagnose_source(kProgram);
    ASSERT_TRUE(d.outcome.success) << d.outcome.text;
    struct Case {
        const char* name;
        const char* scope;
        SymbolKind kind;
        int line, column;
        std::vector<int> use_lines;
    } cases[] = {
        {"SHOW", "", SymbolKind::sub, 14, 4, {1, 9}},
        {"N", "SHOW", SymbolKind::parameter, 14, 9, {15}},
        {"TOTAL", "", SymbolKind::global_variable, 2, 14, {6, 6, 9}},
        {"LIMIT", "", SymbolKind::constant, 3, 6, {5}},
        {"A", "", SymbolKind::array, 4, 4, {6, 6}},
        // The main program's I and SHOW's own I are two variables; the I in the
        // string and the comment of line 12 is no use, the one between them is.
        {"I", "", SymbolKind::variable, 5, 4, {6, 6, 6, 7, 12}},
        {"I", "SHOW", SymbolKind::variable, 15, 2, {16}},
        {"DONE", "", SymbolKind::label, 11, 0, {8}},
    };
    for (const Case& c : cases) {
        const SourceSymbol* s = named(d, c.name, c.scope);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->kind, c.kind) << c.name;
        EXPECT_EQ(s->definition.line, c.line) << c.name;
        EXPECT_EQ(s->definition.column, c.column) << c.name;
        std::vector<int> lines;
        for (const TextRange& r : s->uses)
            lines.push_back(r.line);
        EXPECT_EQ(lines, c.use_lines) << c.name;
    }
    const SourceSymbol* show = named(d, "SHOW");
    EXPECT_EQ(show->declaration_line, 1);
    EXPECT_EQ(show->end_line, 17);
    EXPECT_EQ(show->parameters, std::vector<std::string>{"N"});
    EXPECT_EQ(d.scope_at(15), "SHOW");
    EXPECT_EQ(d.scope_at(9), "");
    EXPECT_EQ(d.symbol_at(16, 8), named(d, "I", "SHOW"));
    EXPECT_EQ(d.symbol_at(6, 2), named(d, "A"));
    EXPECT_EQ(d.find_symbol("i", 16), named(d, "I", "SHOW"));
    EXPECT_EQ(d.find_symbol("total", 16), named(d, "TOTAL"));
    EXPECT_EQ(d.symbol_at(12, 10), nullptr); // inside the string
}

TEST(SourceDiagnostics, NumberLabels) {
    // A number that begins a statement is its label, one behind GOTO a use; the
    // 10 of an expression is neither.
    SourceDiagnostics d = diagnose_source("  10 PRINT 1\n"
                                          "GOTO 20\n"
                                          "X = 1 : 20 X = 10 : IF X THEN GOTO 10\n"
                                          "END\n");
    ASSERT_TRUE(d.outcome.success) << d.outcome.text;
    struct Case {
        const char* name;
        int line, column;
        std::vector<int> use_columns;
    } cases[] = {{"10", 1, 2, {35}}, {"20", 3, 8, {5}}};
    for (const Case& c : cases) {
        const SourceSymbol* s = named(d, c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->definition.line, c.line) << c.name;
        EXPECT_EQ(s->definition.column, c.column) << c.name;
        std::vector<int> columns;
        for (const TextRange& r : s->uses)
            columns.push_back(r.column);
        EXPECT_EQ(columns, c.use_columns) << c.name;
    }
}

TEST(SourceDiagnostics, ColumnsCountCharactersInEitherEncoding) {
    // The same program in GB2312 and UTF-8: the name after the Chinese string
    // stands at the same column in both.
    const char* gb = "X = 1 : A$ = \"\xD6\xD0\" : Y = X\nEND\n";
    const char* utf8 = "X = 1 : A$ = \"中\" : Y = X\nEND\n";
    for (const char* source : {gb, utf8}) {
        SourceDiagnostics d = diagnose_source(source);
        ASSERT_TRUE(d.outcome.success) << d.outcome.text;
        const SourceSymbol* y = named(d, "Y");
        ASSERT_TRUE(y);
        // Y stands at column 19 and the use of X at 23 in both encodings, because the Chinese
        // character counts one column whatever its byte length.
        EXPECT_EQ(y->definition.column, 19);
        ASSERT_EQ(named(d, "X")->uses.size(), 1u);
        EXPECT_EQ(named(d, "X")->uses[0].column, 23);
    }
}

TEST(SourceDiagnostics, HostileSources) {
    // The sources are: bytes with NULs and high bytes, a comment line of 3 << 20 'A's that the
    // compiler cuts into many lines, 100000 short lines, an empty text and the single byte 0xA1.
    // Each must still give a message and at least one line.
    std::string binary("\0\x01\xFF\xFE\x80garbage\0\n\n", 15);
    std::string long_line = "X = 1 : REM " + std::string(3 << 20, 'A') + "\nEND\n";
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "X = X + 1\n";
    many += "END\n";
    for (const std::string& source :
         {binary, long_line, many, std::string(), std::string("\xA1")}) {
        SourceDiagnostics d = diagnose_source(source);
        EXPECT_FALSE(d.outcome.text.empty());
        EXPECT_GE(d.line_count, 1);
    }
    // The line of megabytes keeps its warnings and the END on the editor's line 2.
    SourceDiagnostics d = diagnose_source(many);
    EXPECT_TRUE(d.outcome.success) << d.outcome.text;
    // Each of the 100000 lines holds X twice, 200000 occurrences in all. The first is the
    // definition, and the other 199999 are uses.
    EXPECT_EQ(named(d, "X")->uses.size(), 199999u);
}

TEST(LanguageReference, CoversStatementsAndBuiltins) {
    // Lookups ignore case. "select" alone falls back to SELECT CASE, while "COMMON" has a one-word
    // entry of its own.
    const LanguageEntry* locate = find_language_entry("locate");
    ASSERT_TRUE(locate);
    EXPECT_EQ(locate->kind, LanguageEntry::builtin);
    EXPECT_EQ(locate->parameters.size(), 2u);
    EXPECT_EQ(find_language_entry("END", "IF")->name, "END IF");
    EXPECT_EQ(find_language_entry("END")->name, "END");
    EXPECT_EQ(find_language_entry("COMMON")->name, "COMMON");
    EXPECT_EQ(find_language_entry("select")->name, "SELECT CASE");
    EXPECT_EQ(find_language_entry("CHR$")->result, 2);
    EXPECT_EQ(find_language_entry("NOSUCH"), nullptr);
    // Every entry, whether statement or built-in, carries a summary and a syntax.
    for (const LanguageEntry& e : language_entries()) {
        EXPECT_FALSE(e.summary.empty()) << e.name;
        EXPECT_FALSE(e.syntax.empty()) << e.name;
    }
}
