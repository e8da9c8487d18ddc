// The outline and the names completion offers, read from the text.
#include <gtest/gtest.h>

#include "halden/editing/source_outline.h"

TEST(SourceOutline, ProceduresAndLabelsWithTheirLines) {
    const std::vector<std::string_view> lines = {
        "DECLARE SUB SHOW(N)",      "COMMON SHARED TRIES", "Top:",      "GOSUB 100",
        "100 PRINT TRIES: RETURN",  "SUB Show(N)",         "  PRINT N", "END SUB",
        "FUNCTION ASK$(LOW, HIGH)", "END FUNCTION"};
    SourceOutline outline = outline_of(lines);
    ASSERT_EQ(outline.entries.size(), 4u);
    EXPECT_EQ(outline.entries[0].name, "Top");
    EXPECT_EQ(outline.entries[0].kind, OutlineKind::label);
    EXPECT_EQ(outline.entries[0].line, 2);
    EXPECT_EQ(outline.entries[1].name, "100");
    EXPECT_EQ(outline.entries[2].name, "Show");
    EXPECT_EQ(outline.entries[2].params, "(N)");
    EXPECT_EQ(outline.entries[2].line, 5);
    EXPECT_EQ(outline.entries[3].kind, OutlineKind::function);
    EXPECT_EQ(outline.entries[3].params, "(LOW, HIGH)");
    EXPECT_EQ(outline.names, (std::vector<std::string>{"HIGH", "LOW", "N", "TRIES"}));

    ASSERT_TRUE(find_definition(outline, "show"));
    EXPECT_EQ(find_definition(outline, "show")->line, 5); // the definition, not DECLARE
    EXPECT_EQ(find_definition(outline, "TOP")->line, 2);
    EXPECT_EQ(find_definition(outline, "TRIES"), nullptr);
}
