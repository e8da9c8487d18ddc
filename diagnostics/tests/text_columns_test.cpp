#include "diagnostics/text_columns.h"

#include <gtest/gtest.h>

TEST(TextColumns, CountsUtf16Units) {
    // "中" is two GB2312 bytes and three UTF-8 bytes, one unit either way; the
    // emoji is four UTF-8 bytes and two units.
    EXPECT_EQ(gb2312_column("\xD6\xD0"
                            "AB",
                            2),
              1);
    EXPECT_EQ(gb2312_column("\xD6\xD0"
                            "AB",
                            3),
              2);
    EXPECT_EQ(gb2312_column("AB", 99), 2);
    EXPECT_EQ(utf8_column("中AB", 3), 1);
    EXPECT_EQ(utf8_column("\xF0\x9F\x98\x80x", 5), 3);
    EXPECT_EQ(utf8_column("\xFF\xFEx", 3), 3); // bytes that start nothing count one each
    EXPECT_EQ(utf8_offset("中AB", 1), 3u);
    EXPECT_EQ(utf8_offset("中AB", 99), 5u);
    EXPECT_EQ(utf8_offset("\xF0\x9F\x98\x80x", 1), 0u); // inside a pair: its start
    EXPECT_EQ(utf8_offset("\xF0\x9F\x98\x80x", 2), 4u);
}

TEST(TextColumns, WordAt) {
    struct Case {
        const char* line;
        size_t at;
        const char* word;
    } cases[] = {
        {"PRINT A$", 7, "A$"},
        {"PRINT A$", 8, "A$"},
        {"PRINT A$", 2, "PRINT"},
        {"PRINT A$", 5, "PRINT"},
        {"X = 1", 2, ""},
        {"A$B", 3, "B"},
        {"A$B", 0, "A$"},
        {"LOCATE(1, 5)", 6, "LOCATE"},
        {"", 0, ""},
        {"X", 40, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_at(c.line, c.at), c.word) << c.line << " @" << c.at;
}
