// Code shapes of the block statements, procedures, DATA and CONST: whole
// programs compiled, their code compared from the first instruction (0x4B) to
// the end of the file.
#include "compiler/tests/compile_fixture.h"

namespace {

struct Program {
    const char* source;
    const char* code; // hex with blanks, from offset 0x4B to the end of the file
};

std::string code_of(const CompileOutcome& out) {
    return out.bsc.size() > 0x4B ? hex(out.bsc.data() + 0x4B, out.bsc.size() - 0x4B) : "";
}

void expect_programs(const Program* programs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        CompileOutcome out = compile_source(programs[i].source);
        EXPECT_EQ(out.message, "编译成功!") << programs[i].source;
        EXPECT_EQ(code_of(out), squeeze(programs[i].code)) << programs[i].source;
    }
}

TEST(BlockCode, Loops) {
    const Program programs[] = {
        // The limit and the step are computed at the loop top on every pass.
        {"FOR I = 1 TO 10\nPRINT I\nNEXT I\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF FBFF0A00 0400  51FDFF FBFF0100 0200  1B 0000 0400 0200"
         "  1E 008300  28 0600 FDFF 0000 FFFF  26 0200 0000  1E 005400  11 5C 0000"},
        // STEP with nothing after it is step 1; a STEP expression goes into the step temporary.
        {"FOR I = 1 TO 5 STEP\nNEXT I\nFOR J = 9 TO 1 STEP -2\nNEXT J\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF FBFF0500 0600  51FDFF FBFF0100 0400  1B 0000 0600 0400"
         "  1E 007A00  26 0400 0000  1E 005400"
         "  51FDFF FBFF0900 0200  51FDFF FBFF0100 0800  3C FBFF0200 0600  1B 0200 0800 0600"
         "  1E 00A700  26 0600 0200  1E 008300  11 5C 0000"},
        // DO ... LOOP, DO WHILE, DO ... LOOP UNTIL, WHILE ... WEND.
        {"N = 1\nDO\nLOOP\nDO WHILE N\nLOOP\nDO\nLOOP UNTIL N\nWHILE N\nWEND\nEND\n",
         "51FDFF FBFF0100 0000  1E 005400"
         "  51FDFF 0000 0200  0E 0200  1E 006A00  1E 005800"
         "  51FDFF 0000 0200  24 0200  1E 006A00"
         "  51FDFF 0000 0200  36 0200  1E 008A00  1E 007800  11 5C 0000"},
    };
    expect_programs(programs, std::size(programs));
}

TEST(BlockCode, Branches) {
    const Program programs[] = {
        // A single-line IF is the block IF with its END IF after the statement.
        {"A = 1\nIF A THEN PRINT A\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF 0000 0200  1F 0200  1E 006B00  28 0600 FDFF 0000 FFFF"
         "  11 5C 0000"},
        // IF, ELSE IF, ELSE: every branch ends with a jump past END IF.
        {"A = 1\nIF A THEN\nINC A\nELSE IF A THEN\nDEC A\nELSE\nCLS\nEND IF\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF 0000 0200  1F 0200  1E 006900  20 0000  1E 007F00"
         "  51FDFF 0000 0200  10 0200  1E 007E00  08 0000  1E 007F00  05  11 5C 0000"},
        // Single-line IF with ELSE IF and ELSE: the parts before a keyword are
        // upper-cased, the last part is compiled as written.
        {"A = 1\nIF A THEN PRINT \"x\" ELSE IF A THEN PRINT \"y\" ELSE PRINT \"z\"\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF 0000 0200  1F 0200  1E 007900"
         "  51FCFF FAFF 00B700 0400  28 0600 FCFF 0400 FFFF  1E 00B100"
         "  51FDFF 0000 0400  10 0400  1E 009E00"
         "  51FCFF FAFF 00B500 0400  28 0600 FCFF 0400 FFFF  1E 00B100"
         "  51FCFF FAFF 00B300 0400  28 0600 FCFF 0400 FFFF"
         "  11 5C  7A00 5900 5800 0000"},
        // SELECT CASE with two CASEs and CASE ELSE; every branch ends at OP_ENDSELECT.
        {"N = 1\nSELECT CASE N\nCASE 1\nCLS\nCASE N\nCASE ELSE\nPAUSE\nEND SELECT\nEND\n",
         "51FDFF FBFF0100 0000  2D 0000  51FDFF FBFF0100 0200  03 0200  1E 006C00  05"
         "  1E 007800  03 0000  1E 007700  1E 007800  5D  14  11 5C 0000"},
        // ON N GOSUB 10, 20, 30: the count and three addresses, patched at the end.
        {"N = 2\nON N GOSUB 10, 20, 30\n10 RETURN\n20 RETURN\n30 END\n",
         "51FDFF FBFF0200 0000  51FDFF 0000 0200  27 0200 0300 006900 006A00 006B00"
         "  2C 2C 11 5C 0000"},
        // ON ... GOTO calls like GOSUB; a label above is written at once.
        {"10 ON 1 GOTO 10\nEND\n", "51FDFF FBFF0100 0000  27 0000 0100 004B00  11 5C 0000"},
    };
    expect_programs(programs, std::size(programs));
}

// EXIT records of an inner block pass the blocks they do not close and are
// patched by the statement that closes their own loop.
TEST(BlockCode, ExitsAcrossBlocks) {
    const Program programs[] = {
        // EXIT FOR inside IF inside FOR: END IF keeps it, NEXT patches it.
        {"FOR I = 1 TO 3\nIF I THEN\nEXIT FOR\nEND IF\nNEXT I\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF FBFF0300 0400  51FDFF FBFF0100 0200  1B 0000 0400 0200"
         "  1E 008C00  51FDFF 0000 0400  1F 0400  1E 008300  1E 008C00"
         "  26 0200 0000  1E 005400  11 5C 0000"},
        // EXIT DO inside CASE inside DO: END SELECT keeps it, LOOP patches it.
        {"N = 1\nDO\nSELECT CASE N\nCASE 1\nEXIT DO\nEND SELECT\nLOOP\nEND\n",
         "51FDFF FBFF0100 0000  2D 0000  51FDFF FBFF0100 0200  03 0200  1E 006B00"
         "  1E 007000  14  1E 005400  11 5C 0000"},
        // EXIT FOR inside WHILE inside FOR: WEND keeps it. EXIT IF and two EXIT DO.
        {"FOR I = 1 TO 2\nWHILE I\nEXIT FOR\nWEND\nNEXT I\n"
         "IF I THEN\nEXIT IF\nEND IF\nDO\nEXIT DO\nEXIT DO\nLOOP\nEND\n",
         "51FDFF FBFF0100 0000  51FDFF FBFF0200 0400  51FDFF FBFF0100 0200  1B 0000 0400 0200"
         "  1E 009000  51FDFF 0000 0400  36 0400  1E 008700  1E 009000  1E 007100"
         "  26 0200 0000  1E 005400"
         "  51FDFF 0000 0400  1F 0400  1E 00A200  1E 00A200"
         "  1E 00AE00  1E 00AE00  1E 00A200  11 5C 0000"},
    };
    expect_programs(programs, std::size(programs));
}

// From offset 0x40: the global area size, the length, the main program's DATA
// record, then the code, the constants and the trailer.
TEST(BlockCode, ProceduresDataAndConstants) {
    const Program programs[] = {
        // Calls of declared procedures: frame sizes and entries patched at the
        // end; the FUNCTION's result copied into N; a string argument by temporary.
        {"DECLARE FUNCTION F(X)\nDECLARE SUB P(A$)\nP(\"hi\")\nN = F(2)\nEND\n"
         "SUB P(A$)\nPRINT A$\nEND SUB\nFUNCTION F(X)\nF = X * 2\nEND FUNCTION\n",
         "0000 6A000000 0000 000000"
         "  51 FCFF FAFF 00AD00 0200  59 2000 2200 0000000000  53 FCFF 0200 0000  1D 009400"
         "  51 FDFF FBFF0200 0200  59 0400 0400 0000000000  53 FDFF 0200 0200  1D 00A200"
         "  57 FDFF 0000 0000  11"
         "  1E 009E00  28 0600 FCFF 0000 FFFF  12"
         "  1E 00AC00  38 FBFF0200 0200 0000  12  5C  686900  0000"},
        // DATA per procedure: each block behind the code, the main program's last;
        // READ and RESTORE of each procedure use its own items.
        {"DECLARE SUB P()\nDATA 7, \"ab\"\nREAD A, B$\nRESTORE\nP()\nEND\n"
         "SUB P()\nDATA 9\nREAD C\nRESTORE\nEND SUB\n",
         "0000 42000000 0200 008100"
         "  2A FDFF 0000 FCFF 0200 FFFF  5E 0200 008100"
         "  59 0200 2200 0100 007E00  1D 006F00  11"
         "  1E 007D00  2A FDFF 0000 FFFF  5E 0100 007E00  12  5C"
         "  00 0900  00 0700 01 616200  0000"},
        // Named constants, a table continued with '\', a picture table padded
        // to 12 + 8 bytes (width 8, height 2), and the trailer that lists the picture.
        {"CONST N = -3\nCONST S$ = \"ab\"\nCONST T(1, 1) = {1, \\\n -2, 3}\n"
         "CONST P!() = {0x00, 0x08, 0x00, 0x02, 0xff}\n"
         "PRINT N; S$; T(1, 0)\nPUTPCT(0, 0, 8, 2, P)\nEND\n",
         "0000 7C000000 0000 000000"
         "  5A FDFF 00BA00 FBFF0400 0000"
         "  28 1400 FDFF FAFF00A400 FCFF FAFF00A100 FDFF 0000 FFFF"
         "  51 FDFF FBFF0000 0000  51 FDFF FBFF0000 0200  51 FDFF FBFF0800 0400"
         "  51 FDFF FBFF0200 0600  52 0E 0000 0200 0400 0600 00A600  11 5C"
         "  616200 FDFF  00080002FF 000000000000000000000000000000  0100 FEFF 0300 0000"
         "  0100 A6000000"},
    };
    for (const Program& p : programs) {
        CompileOutcome out = compile_source(p.source);
        EXPECT_EQ(out.message, "编译成功!") << p.source;
        ASSERT_GT(out.bsc.size(), 0x40u);
        EXPECT_EQ(hex(out.bsc.data() + 0x40, out.bsc.size() - 0x40), squeeze(p.code)) << p.source;
    }
}

} // namespace
