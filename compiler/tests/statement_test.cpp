// Code shapes of the simple statements and the matching of keywords.
// Offsets: X$ 0x00, A 0x20, B 0x22, C 0x24.
#include "compiler/tests/compile_fixture.h"

#include "compiler/code_buffer.h"

namespace {

class StatementTest : public LiveCompile {};

struct Shape {
    const char* statement;
    const char* code; // hex with blanks, or "fail:N"
};

TEST_F(StatementTest, CodeShapes) {
    const Shape cases[] = {
        {"PRINT X$", "28 0600 FCFF 0000 FFFF"},
        {"PRINT", "28 0200 FFFF"},
        {"PRINT ; A", "28 0200 FFFF"},
        {"print A; B;", "28 0A00 FDFF 2000 FDFF 2200 FFFF"},
        {"PRINT A + 1", "39 FDFF FBFF0100 2000 0000  28 0600 FDFF 0000 FFFF"},
        {"PRINT \"a;b\"", "51 FCFF FAFF000000 0000  28 0600 FCFF 0000 FFFF"},
        {"PRINT 1,2", "fail:11"},
        {"PRINT A;;B", "fail:11"},
        {"PRINT 1;2;3;4;5;6;7;8;9;10", nullptr},
        {"PRINT 1;2;3;4;5;6;7;8;9;10;11", "fail:11"},
        {"PRINT .5", "fail:11"},
        {"PRINT(1)", "fail:0"},
        {"XPRINT A", "5B 0600 FDFF 2000 FFFF"},
        {"INPUT A, B$", "21 FDFF 2000 FCFF 2600 FFFF"},
        {"INPUT \"Name\"; X$",
         "51 FCFF FAFF000000 0000  28 0600 FCFF 0000 FFFF  21 FCFF 0000 FFFF"},
        {"INPUT \"Name\"", "fail:5"},
        {"INPUT \"Name", "fail:5"},
        {"INPUT", "fail:5"},
        {"INPUT 5", "fail:5"},
        {"INPUT A,B,C,A,B,C,A,B,C,A", nullptr},
        {"INPUT A,B,C,A,B,C,A,B,C,A,B", "fail:0"},
        {"INC A", "20 2000"},
        {"dec  B", "08 2200"},
        {"INC X$", "fail:0"},
        {"INC NOBODY", "fail:0"},
        {"INC", "fail:0"},
        {"CLS", "05"},
        {"RETURN", "2C"},
        {"PAUSE", "5D"},
        {"STOP now", "30"},
        {"REM anything: at all", ""},
        {"LET A = 1", "51 FDFF FBFF0100 2000"},
        {"LET LET A = B", "51 FDFF 2200 2000"},
        {"LOCATE(1, 2)", "51 FDFF FBFF0100 0000  51 FDFF FBFF0200 0200  52 1A 0000 0200"},
        {"GETKEY()", "fail:34"},
        {"GOTO", "fail:4"},
        {"GOSUB +", "fail:4"},
        // Reserved words, keywords without handlers yet, and words that are no keyword.
        {"CALL X", "fail:0"},
        {"EXIT", "fail:0"},
        {"QUIT", "fail:0"},
        {"THEN", "fail:0"},
        {"AS", "fail:0"},
        {"ENDIF", "fail:0"},
        {"END  IF", "11"},
        {"END\xB0\xA1", "fail:0"},
        {"A B", "fail:0"},
        {"A$ = 1", "fail:0"},
    };
    for (const Shape& c : cases) {
        std::string got = code(c.statement);
        if (!c.code)
            EXPECT_EQ(got.rfind("fail", 0), std::string::npos) << c.statement << got;
        else
            EXPECT_EQ(got, c.code[0] == 'f' ? c.code : squeeze(c.code)) << c.statement;
    }
}

TEST_F(StatementTest, AssignmentDeclaresByItsName) {
    EXPECT_EQ(code("N = 1"), squeeze("51 FDFF FBFF0100 2600"));
    EXPECT_EQ(code("n = n + 1"), squeeze("39 FDFF FBFF0100 2600 2600"));
    EXPECT_EQ(code("S$ = \"x\""), squeeze("51 FCFF FAFF000000 2800"));
    EXPECT_EQ(m_ctx.current->variable_size, 0x48u);
}

TEST_F(StatementTest, LabelsResolveBackwardAtOnceAndForwardAtTheEnd) {
    uint32_t top = g_codeBuffer.position;
    m_ctx.labels.push_back(LabelEntry{"TOP", top});
    std::string back = code("GOTO top");
    uint8_t page = uint8_t(top >> 14);
    uint16_t offset = uint16_t(top & 0x3FFF);
    EXPECT_EQ(
        back,
        hex(std::vector<uint8_t>{0x1E, page, uint8_t(offset), uint8_t(offset >> 8)}.data(), 4));
    EXPECT_EQ(code("GOSUB 100"), "1D000000");
    ASSERT_FALSE(m_ctx.pending.empty());
    EXPECT_EQ(m_ctx.pending.back().sort, REF_LABEL);
    EXPECT_EQ(m_ctx.pending.back().name, "100");
}

} // namespace
