// The outline and the names completion offers, read from the text.
#include <gtest/gtest.h>

#include "halden/editing/quillo_words.h"
#include "halden/editing/source_outline.h"

TEST(SourceOutline, ProceduresAndLabelsWithTheirLines) {
    const std::vector<std::string_view> lines = {
        "DECLARE SUB SHOW(N)",      "COMMON SHARED TRIES", "Top:",      "GOSUB 100",
        "100 PRINT TRIES: RETURN",  "SUB Show(N)",         "  PRINT N", "END SUB",
        "FUNCTION ASK$(LOW, HIGH)", "END FUNCTION"};
    SourceOutline outline = outline_of(lines);
    // Two labels and two definitions; DECLARE adds no entry.
    ASSERT_EQ(outline.entries.size(), 4u);
    EXPECT_EQ(outline.entries[0].name, "Top");
    EXPECT_EQ(outline.entries[0].kind, OutlineKind::label);
    EXPECT_EQ(outline.entries[0].line, 2);
    // A line-number label is an entry, named by its digits.
    EXPECT_EQ(outline.entries[1].name, "100");
    // The entry keeps the name as written in the definition, not as in DECLARE.
    EXPECT_EQ(outline.entries[2].name, "Show");
    EXPECT_EQ(outline.entries[2].params, "(N)");
    EXPECT_EQ(outline.entries[2].line, 5);
    EXPECT_EQ(outline.entries[3].kind, OutlineKind::function);
    EXPECT_EQ(outline.entries[3].params, "(LOW, HIGH)");
    // Upper-cased, sorted and unique; SHOW and ASK$ are left out as procedure names, while the
    // parameters stay in.
    EXPECT_EQ(outline.names, (std::vector<std::string>{"HIGH", "LOW", "N", "TRIES"}));

    ASSERT_TRUE(find_definition(outline, "show"));
    EXPECT_EQ(find_definition(outline, "show")->line, 5); // the definition, not DECLARE
    EXPECT_EQ(find_definition(outline, "TOP")->line, 2);
    // A plain variable has no definition entry.
    EXPECT_EQ(find_definition(outline, "TRIES"), nullptr);
}

TEST(QuilloWords, KeywordsBuiltinsAndTheirHelp) {
    // Lookup ignores case, and THEN counts as a statement word.
    EXPECT_EQ(word_kind("print"), WordKind::statement);
    EXPECT_EQ(word_kind("THEN"), WordKind::statement);
    EXPECT_EQ(word_kind("Mod"), WordKind::operator_word);
    EXPECT_EQ(word_kind("CHR$"), WordKind::builtin);
    EXPECT_EQ(word_kind("TRIES"), WordKind::none);
    // F1 on END before IF explains END IF, not END.
    EXPECT_EQ(quillo_help("end", "if").syntax, "END IF");
    // Without the following word, END gets its own help.
    EXPECT_NE(quillo_help("END").syntax, "END IF");
    EXPECT_EQ(quillo_help("LOCATE").syntax.rfind("LOCATE(", 0), 0u);
    EXPECT_FALSE(quillo_help("LOCATE").summary.empty());
    // A word the language does not know has empty help.
    EXPECT_TRUE(quillo_help("TRIES").syntax.empty());
}
