// Block words that belong together, and the words of a line they are found by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halden/editing/block_words.h"
#include "halden/editing/source_tokens.h"

namespace {
// After a trailing '\n' an empty last line is added; on the final pass end is npos, and substr
// clamps the length to the rest of the text.
std::vector<std::string_view> split(const std::string& text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.emplace_back(std::string_view(text).substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The group's words as "line:text".
std::vector<std::string> words_of(const std::string& text, int line, size_t column) {
    std::vector<std::string_view> lines = split(text);
    std::vector<BlockGroup> groups = find_block_groups(lines);
    // The column is a byte offset in the line; a negative result means there is no block word at
    // that place.
    int found = group_at(groups, line, column);
    std::vector<std::string> words;
    if (found < 0) return words;
    for (const BlockWord& word : groups[size_t(found)].words)
        words.push_back(std::to_string(word.line) + ":" +
                        std::string(lines[size_t(word.line)].substr(word.start, word.length)));
    return words;
}

const std::string PROGRAM = "FOR I = 1 TO 3\n"           // 0
                            "  IF I = 2 THEN\n"          // 1
                            "    IF I THEN PRINT I\n"    // 2: one-line IF
                            "  ELSE IF I = 3 THEN\n"     // 3
                            "    PRINT \"END IF\"\n"     // 4: in a string
                            "  Else\n"                   // 5
                            "    ' NEXT in a comment\n"  // 6
                            "  end if\n"                 // 7
                            "NEXT I\n"                   // 8
                            "SELECT CASE K\n"            // 9
                            "CASE 1: DO: LOOP UNTIL K\n" // 10
                            "CASE ELSE\n"                // 11
                            "END SELECT\n"               // 12
                            "REM END SELECT\n"           // 13
                            "WHILE X: WEND\n"            // 14
                            "END\n"                      // 15
                            "SUB SHOW(A)\n"              // 16
                            "END SUB\n"                  // 17
                            "FUNCTION F(A)\n"            // 18
                            "  F = A\n"                  // 19
                            "END FUNCTION\n"             // 20
                            "NEXT";                      // 21: no FOR

TEST(BlockWords, TheWordUnderTheCursorShowsItsGroup) {
    struct Case {
        int line;
        size_t column;
        std::vector<std::string> words;
    };
    // A group holds only its block words, each written as in the source ("Else", "end if"); THEN
    // is not among them, and "ELSE IF" is a single word.
    const std::vector<std::string> if_group = {"1:IF", "3:ELSE IF", "5:Else", "7:end if"};
    const std::vector<std::string> select_group = {"9:SELECT CASE", "10:CASE", "11:CASE ELSE",
                                                   "12:END SELECT"};
    const Case cases[] = {
        {0, 0, {"0:FOR", "8:NEXT"}},
        {0, 3, {"0:FOR", "8:NEXT"}}, // just after the word
        {8, 2, {"0:FOR", "8:NEXT"}},
        {1, 3, if_group},
        {3, 8, if_group},
        {7, 6, if_group},
        {2, 5, {}},  // one-line IF
        {4, 12, {}}, // a string
        {6, 8, {}},  // a comment
        {10, 0, select_group},
        {12, 5, select_group},
        {10, 9, {"10:DO", "10:LOOP"}},
        {10, 13, {"10:DO", "10:LOOP"}},
        {13, 5, {}}, // REM
        {14, 0, {"14:WHILE", "14:WEND"}},
        {14, 10, {"14:WHILE", "14:WEND"}},
        {15, 1, {}}, // END alone
        {16, 1, {"16:SUB", "17:END SUB"}},
        {17, 5, {"16:SUB", "17:END SUB"}},
        {18, 0, {"18:FUNCTION", "20:END FUNCTION"}},
        {21, 1, {"21:NEXT"}}, // unmatched: alone
        {19, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        EXPECT_EQ(words_of(PROGRAM, c.line, c.column), c.words);
    }
}

TEST(BlockWords, AnUnclosedInnerBlockDoesNotSwallowTheOuterEnd) {
    const std::string text = "FOR I = 1 TO 2\n  DO\nNEXT I";
    EXPECT_EQ(words_of(text, 0, 0), (std::vector<std::string>{"0:FOR", "2:NEXT"}));
    std::vector<BlockGroup> groups = find_block_groups(split(text));
    // The FOR group comes first and is closed; the DO group follows, left open.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].closed);
    EXPECT_FALSE(groups[1].closed);
}

TEST(BlockWords, LinesOpenAndCloseForIndenting) {
    EXPECT_EQ(line_block_role("IF A THEN"), BlockRole::opens);
    // A statement after THEN makes the IF a one-line IF, which gives no indent step.
    EXPECT_EQ(line_block_role("IF A THEN B = 1"), BlockRole::none);
    EXPECT_EQ(line_block_role("  ELSE"), BlockRole::middle);
    // The trailing comment does not hide the CASE.
    EXPECT_EQ(line_block_role("CASE 3 ' three"), BlockRole::middle);
    EXPECT_EQ(line_block_role("DO WHILE A"), BlockRole::opens);
    EXPECT_EQ(line_block_role("LOOP"), BlockRole::closes);
    // FOR inside a string is not a block word.
    EXPECT_EQ(line_block_role("PRINT \"FOR\""), BlockRole::none);
    // DECLARE heads the statement, so the SUB after it opens nothing.
    EXPECT_EQ(line_block_role("DECLARE SUB S(A)"), BlockRole::none);
}

TEST(SourceTokens, ALineIsCutAsTheCompilerReadsIt) {
    struct Case {
        const char* line;
        std::vector<TokenKind> kinds;
    };
    using K = TokenKind;
    const Case cases[] = {
        {"START:", {K::label}},
        {"10 PRINT 1", {K::label, K::keyword, K::number}},
        {"PRINT \"a:b\" ' c: CLS", {K::keyword, K::string, K::comment, K::separator, K::keyword}},
        {"REM a: PRINT", {K::comment}},
        {"REMARK = 1", {K::name, K::number}},
        {"A$ = CHR$(65)", {K::name, K::builtin, K::number}},
        {"X = A MOD 2", {K::name, K::name, K::keyword, K::number}},
        {"PRINT \"不完", {K::keyword, K::string}},
        {"中文 = 1", {K::number}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<TokenKind> kinds;
        for (const SourceToken& token : tokenize_line(c.line))
            kinds.push_back(token.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}
} // namespace
