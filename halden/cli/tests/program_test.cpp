// Quillo programs compiled and run as halden --run runs them: what they show in
// the message line, how they end, and what they leave on the screen.
#include "halden/cli/tests/run_fixture.h"

#include <algorithm>

#include "halden/cli/headless_run.h"
#include "icode/intermediate_code.h"

namespace {
struct ProgramCase {
    const char* name;
    const char* source;
    const char* keys;
    const char* lines; // XPRINT lines joined with '|'
    int exit_status;
};

const ProgramCase g_programs[] = {
    {"arithmetic",
     "XPRINT 7 / 2; 7 \\\\ 2; -7 / 2; -7 MOD 2; 32767 + 1\n"
     "XPRINT -16 >> 2; 1 << 4; 6 AND 1; 6 & 1; NOT 5; NOT 0\n"
     "XPRINT 5 >> 17; 1 << 33; 3 IMP 5; 3 EQV 3; 0 OR 7; 6 XOR 3\nEND\n",
     "", "3;3;-3;-1;-32768|-4;16;1;0;0;1|0;2;-3;1;1;5", 0},
    {"zero_divide", "A = 0\nB = 5 MOD A\nXPRINT B\nEND\n", "", "", 4},
    {"string_compare",
     "A$ = \"AB\"\nB$ = \"ABC\"\nC = A$ < B$\nD = \"b\" > \"B\"\nE = CHR$(200) > \"z\"\n"
     "F = A$ >= B$\nXPRINT C; D; E; F; A$ + B$\nEND\n",
     "", "1;1;1;0;ABABC", 0},
    {"concatenation_to_31_bytes",
     "A$ = \"12345678901234567890\"\nB$ = A$ + \"12345678901\"\nXPRINT STRLEN(B$)\n"
     "C$ = A$ + \"123456789012\"\nXPRINT C$\nEND\n",
     "", "31", 3},
    {"string_routines",
     "XPRINT STRCMP(\"AB\", \"ABC\"); STRCMP(\"b\", \"a\"); STRNCMP(\"ABX\", \"ABY\", 2); "
     "STRNCMP(\"ABX\", \"ABY\", -1)\n"
     "A$ = \"ABC\"\nSTRNCAT(A$, \"DEFG\", 2)\nSTRCAT(A$, \"Z\")\nB$ = \"\"\nSTRCPY(B$, A$)\nXPRINT "
     "B$\n"
     "C$ = \"1234567890123456789012345678901\"\nSTRCAT(C$, \"X\")\nXPRINT C$\nEND\n",
     "", "-1;1;0;-1|ABCDEZ", 3},
    {"strcpy_too_long", "A$ = \"1234567890123456\"\nB$ = A$ + A$\nEND\n", "", "", 3},
    {"numeric_builtins",
     "XPRINT RND(1); CHR$(321); ABS(-32768); ABS(-5); VAL(\" -12x\"); INT(7); STRLEN(\"abc\")\n"
     "A = RND(0)\nB = A >= 0 AND A <= 9999\nXPRINT B\nEND\n",
     "", "0;A;-32768;5;-12;7;3|1", 0},
    {"gosub_five_deep",
     "GOSUB 1\nXPRINT \"done\"\nEND\n1 GOSUB 2\nRETURN\n2 GOSUB 3\nRETURN\n3 GOSUB 4\nRETURN\n"
     "4 GOSUB 5\nRETURN\n5 XPRINT \"five\"\nRETURN\n",
     "", "five|done", 0},
    {"gosub_sixth",
     "GOSUB 1\nEND\n1 GOSUB 2\nRETURN\n2 GOSUB 3\nRETURN\n3 GOSUB 4\nRETURN\n4 GOSUB 5\nRETURN\n"
     "5 GOSUB 6\nRETURN\n6 XPRINT \"six\"\nRETURN\n",
     "", "", 5},
    {"read_overflow", "DATA 1, 2\nREAD A, B\nXPRINT A; B\nREAD C\nEND\n", "", "1;2", 12},
    {"read_type_mismatch", "DATA 1, \"X\"\nREAD A, B\nEND\n", "", "", 11},
    {"for_loop_counts_down",
     "S = 0\nFOR I = 10 TO 1 STEP -3\nS = S + I\nNEXT I\nXPRINT S; I\nEND\n", "", "22;-2", 0},
    {"return_without_gosub", "RETURN\nXPRINT 1\nEND\n", "", "1", 0},
    {"on_gosub_out_of_range",
     "N = 0\nON N GOSUB 1, 2\nN = 3\nON N GOSUB 1, 2\nN = -1\nON N GOSUB 1, 2\nN = 2\n"
     "ON N GOSUB 1, 2\nXPRINT \"end\"\nEND\n1 XPRINT 1\nRETURN\n2 XPRINT 2\nRETURN\n",
     "", "2|end", 0},
    {"select_case",
     "FOR I = 1 TO 4\nSELECT CASE I\nCASE 1\nXPRINT \"one\"\nCASE 2\nXPRINT \"two\"\n"
     "CASE ELSE\nXPRINT \"else\"\nEND SELECT\nNEXT I\nEND\n",
     "", "one|two|else|else", 0},
    {"select_fourth_level",
     "N = 1\nSELECT CASE N\nCASE 1\nSELECT CASE N\nCASE 1\nSELECT CASE N\nCASE 1\n"
     "XPRINT \"three\"\nSELECT CASE N\nCASE 1\nXPRINT \"four\"\nEND SELECT\nEND SELECT\n"
     "END SELECT\nEND SELECT\nEND\n",
     "", "three", 5},
    {"do_loop_forms",
     "N = 0\nDO WHILE N < 3\nINC N\nLOOP\nXPRINT N\nDO UNTIL N = 0\nDEC N\nLOOP\nXPRINT N\n"
     "DO\nINC N\nLOOP WHILE N < 5\nXPRINT N\nDO\nINC N\nLOOP UNTIL N >= 8\nXPRINT N\n"
     "DO\nINC N\nIF N = 10 THEN EXIT DO\nLOOP\nXPRINT N\nWHILE N > 7\nDEC N\nWEND\nXPRINT N\n"
     "DO WHILE N > 100\nXPRINT \"never\"\nLOOP\nDO\nXPRINT \"once\"\nLOOP WHILE N > 100\nEND\n",
     "", "3|0|5|8|10|7|once", 0},
    {"sub_copies_arguments_back",
     "DECLARE SUB P(A, B$)\nX = 1\nY$ = \"a\"\nP(X, Y$)\nXPRINT X; Y$\nP(5, \"lit\")\nXPRINT X\n"
     "END\nSUB P(A, B$)\nA = A + 10\nB$ = B$ + \"b\"\nXPRINT A; B$\nEND SUB\n",
     "", "11;ab|11;ab|15;litb|11", 0},
    {"function_results",
     "DECLARE FUNCTION TWICE$(S$)\nDECLARE FUNCTION FNA(X)\nDEF FNA(X) = X * 2 + 1\n"
     "XPRINT TWICE$(\"ab\"); FNA(20); FNA(FNA(1))\nEND\n"
     "FUNCTION TWICE$(S$)\nTWICE$ = S$ + S$\nEND FUNCTION\n",
     "", "abab;41;7", 0},
    {"recursion_to_five_calls",
     "DECLARE FUNCTION FACT(N)\nXPRINT FACT(5)\nXPRINT FACT(6)\nEND\nFUNCTION FACT(N)\n"
     "IF N <= 1 THEN\nFACT = 1\nELSE\nFACT = N * FACT(N - 1)\nEND IF\nEND FUNCTION\n",
     "", "120", 5},
    {"frames_that_do_not_fit",
     "DECLARE SUB R(N)\nR(1)\nEND\nSUB R(N)\nDIM A(1000)\nA(1000) = N\nXPRINT A(1000)\n"
     "R(N + 1)\nEND SUB\n",
     "", "1|2|3|4", 2},
    {"shared_array_in_sub",
     "DECLARE SUB FILL(N)\nDIM SHARED V(5)\nFILL(5)\nXPRINT V(0); V(3); V(5)\nEND\n"
     "SUB FILL(N)\nFOR I = 0 TO N\nV(I) = I * I\nNEXT I\nEND SUB\n",
     "", "0;9;25", 0},
    {"data_per_procedure",
     "DECLARE SUB P()\nDATA 1, 2\nREAD A\nP()\nREAD B\nXPRINT A; B\nRESTORE\nREAD C\nXPRINT C\n"
     "P()\nEND\nSUB P()\nDATA 10, 20\nREAD X\nXPRINT X\nRESTORE\nREAD Y\nXPRINT Y\nEND SUB\n",
     "", "10|10|1;2|1|10|10", 0},
    {"procedure_without_data", "DECLARE SUB Q()\nDATA 5\nQ()\nEND\nSUB Q()\nREAD Z\nEND SUB\n", "",
     "", 12},
    {"stop", "XPRINT 1\nSTOP\nXPRINT 2\nEND\n", "", "1", 9},
    {"runs_off_the_end", "GOTO 1\nEND\n1 XPRINT 1\n", "", "1", 9},
    {"input", "INPUT A\nINPUT B\nINPUT S$\nXPRINT A; B; S$\nEND\n",
     "12a{ENTER}-{ENTER}Hi{LEFT}o{DEL}{DEL}{DEL}Yo{ENTER}", "12;0;Yo", 0},
    {"input_takes_31_characters", "INPUT S$\nXPRINT STRLEN(S$)\nEND\n",
     "1234567890123456789012345678901234{ENTER}", "31", 0},
    {"input_ends_on_other_function_key", "INPUT A\nXPRINT A\nEND\n", "1{UP}", "", 30},
    {"getkey_codes", "10 K = GETKEY()\nXPRINT K\nGOTO 10\nEND\n",
     "aA1 .+-{UP}{DOWN}{LEFT}{RIGHT}{PGUP}{PGDN}{ENTER}{VK:0x70}{ESC}",
     "97|65|49|32|46|43|45|128|129|131|130|132|133|13|112", 0},
    {"getkey_delete_ends", "K = GETKEY()\nXPRINT K\nEND\n", "{DEL}", "", 30},
    {"getkey_shift_ends", "K = GETKEY()\nXPRINT K\nEND\n", "{SHIFT}", "", 30},
    {"getkey_without_keys", "K = GETKEY()\nXPRINT K\nK = GETKEY()\nEND\n", "z", "122",
     EXIT_NO_KEY_LEFT},
    {"pause_takes_any_key", "PAUSE\nXPRINT KEYDETECT()\nPAUSE\nXPRINT 2\nEND\n", "{ESC}{UP}", "1|2",
     0},
    {"timer_tick", "TIMEROPEN(10)\nK = GETKEY()\nXPRINT K\nEND\n", "", "135", 0},
    // GETKEY takes a tick already waiting when it starts before a queued key. The
    // timer raises one with every timer message; the delay leaves ample room.
    {"tick_waiting_before_getkey",
     "TIMEROPEN(1)\nDELAY(30)\nK = GETKEY()\nTIMERCLOSE()\nL = GETKEY()\nXPRINT K; L\nEND\n", "a",
     "135;97", 0},
    {"timer_closed", "TIMEROPEN(1)\nTIMERCLOSE()\nK = GETKEY()\nEND\n", "", "", EXIT_NO_KEY_LEFT},
    {"keydetect", "XPRINT KEYDETECT()\nK = GETKEY()\nXPRINT KEYDETECT()\nEND\n", "a", "1|0", 0},
    {"xprint_gb2312", "XPRINT \"\xD6\xD0\"; 5\nEND\n", "", "\xE4\xB8\xAD;5", 0},
    {"xprint_too_long",
     "A$ = \"1234567890123456789012345678901\"\nXPRINT A$; A$; A$; A$\nXPRINT A$; A$; A$; A$; A$\n"
     "END\n",
     "",
     "1234567890123456789012345678901;1234567890123456789012345678901;"
     "1234567890123456789012345678901;1234567890123456789012345678901|print too many object!",
     0},
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramTable : public InterpRun, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramTable, ShowsAndEnds) {
    const ProgramCase& c = GetParam();
    RunResult result = run(c.source, c.keys);
    EXPECT_EQ(joined(result.messages), c.lines);
    EXPECT_EQ(result.exit_status, c.exit_status);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTable, ::testing::ValuesIn(g_programs),
                         [](const auto& info) { return std::string(info.param.name); });

// What a text looks like when drawn alone at (x, y) on a cleared screen.
std::string drawn(int x, int y, const char* text, int w, int h) {
    EmuScreen* shown = g_screen;
    std::string picture;
    {
        TestScreen alone;
        scr_text(uint8_t(x), uint8_t(y), text);
        picture = screen_area(alone.screen, x, y, w, h);
    }
    g_screen = shown;
    return picture;
}

std::string blank(int w, int h) {
    std::string text;
    for (int row = 0; row < h; ++row)
        text += std::string(size_t(w), '.') + '\n';
    return text;
}

int ink_count_of(const char* text) {
    std::string picture = drawn(0, 0, text, 160, 16);
    return int(std::count(picture.begin(), picture.end(), '#'));
}

using ScreenRun = InterpRun;

TEST_F(ScreenRun, EndAloneLeavesABlankScreen) {
    scr_fill_box(0, 0, 158, 95);
    EXPECT_EQ(run("END\n").exit_status, 0);
    EXPECT_EQ(ink_count(m_screen.screen), 0);
}

TEST_F(ScreenRun, RunErrorTextAtTopLeft) {
    EXPECT_EQ(run("A = 0\nA = 1 / A\nEND\n").exit_status, 4);
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "Zero Divided!", 160, 16));
    EXPECT_EQ(run_file(m_dir.file("missing.bsc")).exit_status, 10);
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "FILE OPEN ERROR", 160, 16));
    EXPECT_EQ(run_file("").exit_status, 10);
}

// A stop request reaches a loop that runs only the loop's own hot handlers (MOV,
// SUB, IF, ADD, ADDTO, FORTEST, JMP): the run ends with code 0 and no message.
TEST_F(ScreenRun, StopEndsAnEndlessLoop) {
    RunResult result =
        run("1 FOR I = 1 TO 2\nI = I - 1\nIF I THEN S = S + 1\nNEXT I\nGOTO 1\nEND\n", "", 200);
    EXPECT_EQ(result.exit_status, EXIT_RUN_TIMEOUT);
    EXPECT_EQ(result.end_code, 0);
    EXPECT_EQ(ink_count(m_screen.screen), 0);
}

TEST_F(ScreenRun, SeventhPrintStartsANewScreen) {
    run("PRINT \"A\"\nPRINT \"B\"\nPRINT \"C\"\nPRINT \"D\"\nPRINT \"E\"\nPRINT \"F\"\n"
        "PRINT \"G\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "G", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 80), blank(160, 80));
}

TEST_F(ScreenRun, PrintWrapsAtTwentyColumns) {
    run("PRINT \"12345678901234567890ABCD\"\nPRINT\nPRINT 7; \"x\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "12345678901234567890", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 16), drawn(0, 16, "ABCD", 160, 16));
    EXPECT_EQ(area(0, 32, 160, 16), blank(160, 16)); // PRINT without items
    EXPECT_EQ(area(0, 48, 160, 16), drawn(0, 48, "7x", 160, 16));
}

// Up to 60 bytes a text wraps from the cursor; a longer one is drawn from the top
// left and leaves the cursor at row 6, so the end of its PRINT clears the screen.
// String variables hold 31 bytes, so such texts come from image strings.
TEST_F(ScreenRun, PrintOfMoreThanSixtyBytesEndsInAClearedScreen) {
    auto print_image_string = [&](const std::string& text) {
        std::vector<uint8_t> code = {OP_PRINT, 0,    0, 0xFC, 0xFF, 0xFA,  0xFF,
                                     0,        0x58, 0, 0xFF, 0xFF, OP_END};
        code.insert(code.end(), text.begin(), text.end());
        code.push_back(0);
        return run_file(image(code)).exit_status;
    };
    const std::string sixty = "12345678901234567890ABCDEFGHIJKLMNOPQRST12345678901234567890";
    EXPECT_EQ(print_image_string(sixty), 0);
    EXPECT_EQ(area(0, 32, 160, 16), drawn(0, 32, "12345678901234567890", 160, 16));
    EXPECT_EQ(print_image_string(sixty + "X"), 0);
    EXPECT_EQ(area(0, 0, 159, 96), blank(159, 96)); // the clear leaves column 159
}

TEST_F(ScreenRun, PrintKeepsADoubleByteCharacterWhole) {
    // 19 single bytes, then a character that would straddle the row's end.
    run("PRINT \"1234567890123456789\xD6\xD0\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "1234567890123456789", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 16), drawn(0, 16, "\xD6\xD0", 160, 16));
}

TEST_F(ScreenRun, LocateClamps) {
    run("LOCATE(9, 30)\nPRINT \"X\"\nLOCATE(0, 0)\nPRINT \"Y\"\nLOCATE(2, 3)\nPRINT \"Z\"\nEND\n");
    EXPECT_EQ(area(152, 80, 8, 16), drawn(152, 80, "X", 8, 16));
    EXPECT_EQ(area(0, 0, 8, 16), drawn(0, 0, "Y", 8, 16));
    EXPECT_EQ(area(16, 16, 8, 16), drawn(16, 16, "Z", 8, 16));
    EXPECT_EQ(ink_count(m_screen.screen),
              ink_count_of("X") + ink_count_of("Y") + ink_count_of("Z"));
}

TEST_F(ScreenRun, GraphicsClampTheFirstCorner) {
    run("PSET(200, -5, 1)\nEND\n");
    EXPECT_TRUE(m_screen.screen.IsInk(159, 0));
    EXPECT_EQ(ink_count(m_screen.screen), 1);

    // 300 passes on as 44; a second corner left of the first draws nothing.
    run("BOX(10, 10, 300, 20)\nBOX(50, 30, 300, 40)\nEND\n");
    EXPECT_TRUE(m_screen.screen.IsInk(44, 10));
    EXPECT_FALSE(m_screen.screen.IsInk(45, 10));
    // The clear-screen at load leaves column 159, and with it the earlier point.
    EXPECT_EQ(ink_count(m_screen.screen), 2 * 35 + 2 * 9 + 1);

    run("FILLRECT(-3, -3, 1, 1)\nLINE(0, 95, 9, 95)\nLCDREVERSE(0, 0, 1, 0)\nEND\n");
    EXPECT_EQ(area(0, 0, 3, 2), picture({"...", "##."}));
    EXPECT_EQ(area(0, 95, 11, 1), picture({"##########."}));
}

TEST_F(ScreenRun, SysputcharPicksTheFontByCode) {
    run("SYSPUTCHAR(0, 0, 65)\nSYSPUTCHAR(8, 0, -10544)\nSYSPRTSTRG(24, 0, -12)\nEND\n");
    EXPECT_EQ(area(0, 0, 48, 16), drawn(0, 0, "A\xD6\xD0-12", 48, 16));
}

} // namespace
