// Code shapes of the block statements, procedures, DATA and CONST: whole
// programs compiled, their code compared as disassembly (halden --dump) from the
// first instruction (0x4B) to the end of the file. L<n> are slots of the frame
// (variables first, then temporaries), @<addr> code and data addresses; the
// procedures, DATA and constants are also kept as whole files, byte for byte.
#include "compiler/tests/compile_fixture.h"

namespace {

struct Program {
    const char* source;
    const char* code; // the disassembly from 0x4B, or hex from 0x40 (see below)
};

void expect_programs(const Program* programs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        CompileOutcome out = compile_source(programs[i].source);
        EXPECT_EQ(out.message, "编译成功!") << programs[i].source;
        std::string got = listing_of(out);
        EXPECT_EQ(got, programs[i].code) << programs[i].source;
    }
}

TEST(BlockCode, Loops) {
    // One instruction a line.
    // clang-format off
    const Program programs[] = {
        // The limit and the step are computed at the loop top on every pass.
        {"FOR I = 1 TO 10\nPRINT I\nNEXT I\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, #10, L4\n"
         "005D  MOV num, #1, L2\n"
         "0066  FORTEST L0, L4, L2\n"
         "006D  JMP @0083\n"
         "0071  PRINT len 6; num L0\n"
         "007A  ADDTO L2, L0\n"
         "007F  JMP @0054\n"
         "0083  END\n"
         "0084  ENDPROG\n"
         "0085  pictures 0\n"},
        // STEP with nothing after it is step 1; a STEP expression goes into the step temporary.
        {"FOR I = 1 TO 5 STEP\nNEXT I\nFOR J = 9 TO 1 STEP -2\nNEXT J\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, #5, L6\n"
         "005D  MOV num, #1, L4\n"
         "0066  FORTEST L0, L6, L4\n"
         "006D  JMP @007A\n"
         "0071  ADDTO L4, L0\n"
         "0076  JMP @0054\n"
         "007A  MOV num, #9, L2\n"
         "0083  MOV num, #1, L8\n"
         "008C  NEG #2, L6\n"
         "0093  FORTEST L2, L8, L6\n"
         "009A  JMP @00A7\n"
         "009E  ADDTO L6, L2\n"
         "00A3  JMP @0083\n"
         "00A7  END\n"
         "00A8  ENDPROG\n"
         "00A9  pictures 0\n"},
        // DO ... LOOP, DO WHILE, DO ... LOOP UNTIL, WHILE ... WEND.
        {"N = 1\nDO\nLOOP\nDO WHILE N\nLOOP\nDO\nLOOP UNTIL N\nWHILE N\nWEND\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  JMP @0054\n"
         "0058  MOV num, L0, L2\n"
         "005F  DOWHILE L2\n"
         "0062  JMP @006A\n"
         "0066  JMP @0058\n"
         "006A  MOV num, L0, L2\n"
         "0071  LOOPUNTIL L2\n"
         "0074  JMP @006A\n"
         "0078  MOV num, L0, L2\n"
         "007F  WHILE L2\n"
         "0082  JMP @008A\n"
         "0086  JMP @0078\n"
         "008A  END\n"
         "008B  ENDPROG\n"
         "008C  pictures 0\n"},
    };
    // clang-format on
    expect_programs(programs, std::size(programs));
}

TEST(BlockCode, Branches) {
    // One instruction a line.
    // clang-format off
    const Program programs[] = {
        // A single-line IF is the block IF with its END IF after the statement.
        {"A = 1\nIF A THEN PRINT A\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, L0, L2\n"
         "005B  IF L2\n"
         "005E  JMP @006B\n"
         "0062  PRINT len 6; num L0\n"
         "006B  END\n"
         "006C  ENDPROG\n"
         "006D  pictures 0\n"},
        // IF, ELSE IF, ELSE: every branch ends with a jump past END IF.
        {"A = 1\nIF A THEN\nINC A\nELSE IF A THEN\nDEC A\nELSE\nCLS\nEND IF\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, L0, L2\n"
         "005B  IF L2\n"
         "005E  JMP @0069\n"
         "0062  INC L0\n"
         "0065  JMP @007F\n"
         "0069  MOV num, L0, L2\n"
         "0070  ELSEIF L2\n"
         "0073  JMP @007E\n"
         "0077  DEC L0\n"
         "007A  JMP @007F\n"
         "007E  CLS\n"
         "007F  END\n"
         "0080  ENDPROG\n"
         "0081  pictures 0\n"},
        // Single-line IF with ELSE IF and ELSE: the parts before a keyword are
        // upper-cased, the last part is compiled as written.
        {"A = 1\nIF A THEN PRINT \"x\" ELSE IF A THEN PRINT \"y\" ELSE PRINT \"z\"\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, L0, L2\n"
         "005B  IF L2\n"
         "005E  JMP @0079\n"
         "0062  MOV str, K@00B7, L4\n"
         "006C  PRINT len 6; str L4\n"
         "0075  JMP @00B1\n"
         "0079  MOV num, L0, L4\n"
         "0080  ELSEIF L4\n"
         "0083  JMP @009E\n"
         "0087  MOV str, K@00B5, L4\n"
         "0091  PRINT len 6; str L4\n"
         "009A  JMP @00B1\n"
         "009E  MOV str, K@00B3, L4\n"
         "00A8  PRINT len 6; str L4\n"
         "00B1  END\n"
         "00B2  ENDPROG\n"
         "00B3  data 7A 00 59 00 58 00\n"
         "00B9  pictures 0\n"},
        // SELECT CASE with two CASEs and CASE ELSE; every branch ends at OP_ENDSELECT.
        {"N = 1\nSELECT CASE N\nCASE 1\nCLS\nCASE N\nCASE ELSE\nPAUSE\nEND SELECT\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  SELECT L0\n"
         "0057  MOV num, #1, L2\n"
         "0060  CASEEQ L2\n"
         "0063  JMP @006C\n"
         "0067  CLS\n"
         "0068  JMP @0078\n"
         "006C  CASEEQ L0\n"
         "006F  JMP @0077\n"
         "0073  JMP @0078\n"
         "0077  PAUSE\n"
         "0078  ENDSELECT\n"
         "0079  END\n"
         "007A  ENDPROG\n"
         "007B  pictures 0\n"},
        // ON N GOSUB 10, 20, 30: the count and three addresses, patched at the end.
        {"N = 2\nON N GOSUB 10, 20, 30\n10 RETURN\n20 RETURN\n30 END\n",
         "004B  MOV num, #2, L0\n"
         "0054  MOV num, L0, L2\n"
         "005B  ONGOSUB L2; 3: @0069 @006A @006B\n"
         "0069  RETURN\n"
         "006A  RETURN\n"
         "006B  END\n"
         "006C  ENDPROG\n"
         "006D  pictures 0\n"},
        // ON ... GOTO calls like GOSUB; a label above is written at once.
        {"10 ON 1 GOTO 10\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  ONGOSUB L0; 1: @004B\n"
         "005C  END\n"
         "005D  ENDPROG\n"
         "005E  pictures 0\n"},
    };
    // clang-format on
    expect_programs(programs, std::size(programs));
}

// EXIT records of an inner block pass the blocks they do not close and are
// patched by the statement that closes their own loop.
TEST(BlockCode, ExitsAcrossBlocks) {
    // One instruction a line.
    // clang-format off
    const Program programs[] = {
        // EXIT FOR inside IF inside FOR: END IF keeps it, NEXT patches it.
        {"FOR I = 1 TO 3\nIF I THEN\nEXIT FOR\nEND IF\nNEXT I\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, #3, L4\n"
         "005D  MOV num, #1, L2\n"
         "0066  FORTEST L0, L4, L2\n"
         "006D  JMP @008C\n"
         "0071  MOV num, L0, L4\n"
         "0078  IF L4\n"
         "007B  JMP @0083\n"
         "007F  JMP @008C\n"
         "0083  ADDTO L2, L0\n"
         "0088  JMP @0054\n"
         "008C  END\n"
         "008D  ENDPROG\n"
         "008E  pictures 0\n"},
        // EXIT DO inside CASE inside DO: END SELECT keeps it, LOOP patches it.
        {"N = 1\nDO\nSELECT CASE N\nCASE 1\nEXIT DO\nEND SELECT\nLOOP\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  SELECT L0\n"
         "0057  MOV num, #1, L2\n"
         "0060  CASEEQ L2\n"
         "0063  JMP @006B\n"
         "0067  JMP @0070\n"
         "006B  ENDSELECT\n"
         "006C  JMP @0054\n"
         "0070  END\n"
         "0071  ENDPROG\n"
         "0072  pictures 0\n"},
        // EXIT FOR inside WHILE inside FOR: WEND keeps it. EXIT IF and two EXIT DO.
        {"FOR I = 1 TO 2\nWHILE I\nEXIT FOR\nWEND\nNEXT I\n"
         "IF I THEN\nEXIT IF\nEND IF\nDO\nEXIT DO\nEXIT DO\nLOOP\nEND\n",
         "004B  MOV num, #1, L0\n"
         "0054  MOV num, #2, L4\n"
         "005D  MOV num, #1, L2\n"
         "0066  FORTEST L0, L4, L2\n"
         "006D  JMP @0090\n"
         "0071  MOV num, L0, L4\n"
         "0078  WHILE L4\n"
         "007B  JMP @0087\n"
         "007F  JMP @0090\n"
         "0083  JMP @0071\n"
         "0087  ADDTO L2, L0\n"
         "008C  JMP @0054\n"
         "0090  MOV num, L0, L4\n"
         "0097  IF L4\n"
         "009A  JMP @00A2\n"
         "009E  JMP @00A2\n"
         "00A2  JMP @00AE\n"
         "00A6  JMP @00AE\n"
         "00AA  JMP @00A2\n"
         "00AE  END\n"
         "00AF  ENDPROG\n"
         "00B0  pictures 0\n"},
    };
    // clang-format on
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
