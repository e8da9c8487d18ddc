// Code shapes of the simple statements and the matching of keywords.
// Offsets: X$ L0, A L32, B L34, C L36; temporaries are provisional from L0.
#include "compiler/tests/compile_fixture.h"

#include "compiler/code_buffer.h"

namespace {

class StatementTest : public LiveCompile {};

// A null code means only that the statement must compile; its listing is not checked.
struct Shape {
    const char* statement;
    const char* code; // the disassembly, instructions joined by " | ", or "fail:NAME"
};

// The cases pin two limits: PRINT takes ten items and fails at eleven, and INPUT takes ten
// variables and fails at eleven. PRINT's len grows by 4 an item: 2 for none, 6 for one, 10 for
// two.
TEST_F(StatementTest, CodeShapes) {
    const Shape cases[] = {
        {"PRINT X$", "PRINT len 6; str L0"},
        {"PRINT", "PRINT len 2"},
        {"PRINT ; A", "PRINT len 2"},
        {"print A; B;", "PRINT len 10; num L32, num L34"},
        {"PRINT A + 1", "ADD num, #1, L32, L0 | PRINT len 6; num L0"},
        {"PRINT \"a;b\"", "MOV str, K@0000, L0 | PRINT len 6; str L0"},
        {"PRINT 1,2", "fail:PRINT"},
        {"PRINT A;;B", "fail:PRINT"},
        {"PRINT 1;2;3;4;5;6;7;8;9;10", nullptr},
        {"PRINT 1;2;3;4;5;6;7;8;9;10;11", "fail:PRINT"},
        {"PRINT .5", "fail:PRINT"},
        {"PRINT(1)", "fail:PARSE_ERROR"},
        {"XPRINT A", "XPRINT len 6; num L32"},
        {"INPUT A, B$", "INPUT num L32, str L38"},
        {"INPUT \"Name\"; X$", "MOV str, K@0000, L0 | PRINT len 6; str L0 | INPUT str L0"},
        {"INPUT \"Name\"", "fail:INPUT"},
        {"INPUT \"Name", "fail:INPUT"},
        {"INPUT", "fail:INPUT"},
        {"INPUT 5", "fail:INPUT"},
        {"INPUT A,B,C,A,B,C,A,B,C,A", nullptr},
        {"INPUT A,B,C,A,B,C,A,B,C,A,B", "fail:PARSE_ERROR"},
        {"INC A", "INC L32"},
        {"dec  B", "DEC L34"},
        {"INC X$", "fail:PARSE_ERROR"},
        {"INC NOBODY", "fail:PARSE_ERROR"},
        {"INC", "fail:PARSE_ERROR"},
        {"CLS", "CLS"},
        {"RETURN", "RETURN"},
        {"PAUSE", "PAUSE"},
        {"STOP now", "STOP"},
        {"REM anything: at all", ""},
        {"LET A = 1", "MOV num, #1, L32"},
        {"LET LET A = B", "MOV num, L34, L32"},
        {"LOCATE(1, 2)", "MOV num, #1, L0 | MOV num, #2, L2 | BUILTIN LOCATE L0, L2"},
        {"GETKEY()", "fail:FUNCTION"},
        {"GOTO", "fail:GOSUB"},
        {"GOSUB +", "fail:GOSUB"},
        // Reserved words, keywords without handlers yet, and words that are no keyword.
        {"CALL X", "fail:PARSE_ERROR"},
        {"EXIT", "fail:PARSE_ERROR"},
        {"QUIT", "fail:PARSE_ERROR"},
        {"THEN", "fail:PARSE_ERROR"},
        {"AS", "fail:PARSE_ERROR"},
        {"ENDIF", "fail:PARSE_ERROR"},
        {"END  IF", "END"},
        {"END\xB0\xA1", "fail:PARSE_ERROR"},
        {"A B", "fail:PARSE_ERROR"},
        {"A$ = 1", "fail:PARSE_ERROR"},
    };
    for (const Shape& c : cases) {
        std::string got = listing(c.statement);
        // rfind("fail", 0) looks only at position 0, so any listing that doesn't begin with "fail"
        // passes.
        if (!c.code)
            EXPECT_EQ(got.rfind("fail", 0), std::string::npos) << c.statement << got;
        else
            EXPECT_EQ(got, c.code) << c.statement;
    }
}

// Naming an unknown variable declares it in the next free slot: N lands at L38 after C at L36, and
// n is the same N. S$ at L40 takes 32 bytes, ending the frame at 0x48 (72).
TEST_F(StatementTest, AssignmentDeclaresByItsName) {
    EXPECT_EQ(listing("N = 1"), "MOV num, #1, L38");
    EXPECT_EQ(listing("n = n + 1"), "ADD num, #1, L38, L38");
    EXPECT_EQ(listing("S$ = \"x\""), "MOV str, K@0000, L40");
    EXPECT_EQ(m_ctx.current->variable_size, 0x48u);
}

TEST_F(StatementTest, LabelsResolveBackwardAtOnceAndForwardAtTheEnd) {
    // Recording TOP at the current position makes it a label already behind the GOTO.
    uint32_t top = g_codeBuffer.position;
    m_ctx.labels.push_back(LabelEntry{"TOP", top});
    std::string back = code("GOTO top");
    // A jump to a known label is 0x1E, then the page above bit 14, then the low 14 bits, low byte
    // first: at 0x4005 that is bytes 1E 01 05 00.
    uint8_t page = uint8_t(top >> 14);
    uint16_t offset = uint16_t(top & 0x3FFF);
    EXPECT_EQ(
        back,
        hex(std::vector<uint8_t>{0x1E, page, uint8_t(offset), uint8_t(offset >> 8)}.data(), 4));
    // An unknown label leaves three zero bytes after 0x1D and a pending reference by name, to be
    // filled in at the end.
    EXPECT_EQ(code("GOSUB 100"), "1D000000");
    ASSERT_FALSE(m_ctx.pending.empty());
    EXPECT_EQ(m_ctx.pending.back().sort, REF_LABEL);
    EXPECT_EQ(m_ctx.pending.back().name, "100");
}

} // namespace
