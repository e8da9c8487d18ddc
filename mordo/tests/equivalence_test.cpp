// One program, two paths: halden --compile and halden --run, against Quillo,
// Mordo and simvm --run. The message lines (XPRINT), the way the run ends
// and the screen's pixels must agree.
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "mordo/tests/process_run.h"
#include "platform/png_file.h"
#include "platform/testing/temp_dir.h"

namespace {
// One case of the parameterised test. The name becomes the test's suffix through the name
// generator at the end of this namespace, so it must hold only letters, digits and underscores, as
// googletest requires.
struct PathCase {
    const char* name;
    // The source is written raw into p.bas, so C escapes such as the newline and the \x byte
    // escapes reach both compilers as plain bytes.
    const char* source; // the program, or "@" and the name of one in examples/
    // The key script for both runs, passed after --keys. An empty string adds no --keys argument
    // at all.
    const char* keys;
};
// CTest lists a case by its program's name rather than its bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case runs through both paths. The cases before the screen comment print only with XPRINT,
// covering arithmetic wrap, string limits, control flow, procedures and DATA. The cases after it
// draw, print and read keys, so the screen pixels and end codes carry the comparison. The four @
// cases load programs from examples/.
const PathCase g_cases[] = {
    {"arithmetic",
     "XPRINT 7 / 2; 7 \\\\ 2; -7 / 2; -7 MOD 2; 32767 + 1\n"
     "XPRINT -16 >> 2; 1 << 4; 6 AND 1; 6 & 1; NOT 5; NOT 0\n"
     "XPRINT 5 >> 17; 1 << 33; 3 IMP 5; 3 EQV 3; 0 OR 7; 6 XOR 3\nEND\n",
     ""},
    {"wrap_and_signs",
     "A = 32767\nB = A + 1\nC = -32768 - 1\nD = 300 * 300\nE = -1 >> 1\nF = -32768 / -1\n"
     "XPRINT A; B; C; D; E; F; -B; 40000; 1.9\n"
     "XPRINT 5 | 10; -1 & 255; -6 XOR -3; 0 IMP 0; -3 < 2; -3 > 2; 2 >= 2; -32768 <= 32767\n"
     "G = 5\nG = G * 2 + G\nXPRINT G; - - 5; NOT NOT 3\nEND\n",
     ""},
    {"zero_divide", "A = 0\nXPRINT 1\nB = 5 MOD A\nXPRINT B\nEND\n", ""},
    {"string_compare",
     "A$ = \"AB\"\nB$ = \"ABC\"\nC = A$ < B$\nD = \"b\" > \"B\"\nE = CHR$(200) > \"z\"\n"
     "F = A$ >= B$\nG = A$ = \"AB\"\nH = A$ <> \"AB\"\nXPRINT C; D; E; F; G; H; A$ + B$\nEND\n",
     ""},
    {"concatenation_to_31_bytes",
     "A$ = \"12345678901234567890\"\nB$ = A$ + \"12345678901\"\nXPRINT STRLEN(B$); B$\n"
     "C$ = A$ + \"123456789012\"\nXPRINT C$\nEND\n",
     ""},
    {"string_routines",
     "XPRINT STRCMP(\"AB\", \"ABC\"); STRCMP(\"b\", \"a\"); STRNCMP(\"ABX\", \"ABY\", 2); "
     "STRNCMP(\"ABX\", \"ABY\", -1); STRNCMP(\"A\", \"B\", 0)\n"
     "A$ = \"ABC\"\nSTRNCAT(A$, \"DEFG\", 2)\nSTRCAT(A$, \"Z\")\nB$ = \"\"\nSTRCPY(B$, A$)\n"
     "XPRINT B$; STRLEN(B$); VAL(\"  +42\"); VAL(\"x\")\n"
     "C$ = \"1234567890123456789012345678901\"\nSTRCAT(C$, \"X\")\nXPRINT C$\nEND\n",
     ""},
    {"numeric_builtins",
     "XPRINT RND(1); CHR$(321); ABS(-32768); ABS(-5); VAL(\" -12x\"); INT(7); STRLEN(\"abc\")\n"
     "A = RND(0)\nB = A >= 0 AND A <= 9999\nC = RND(7)\nD = C >= 0 AND C < 7\nXPRINT B; D\n"
     "XPRINT CHR$(0); STRLEN(CHR$(0))\nEND\n",
     ""},
    {"gosub_five_deep",
     "GOSUB 1\nXPRINT \"done\"\nEND\n1 GOSUB 2\nRETURN\n2 GOSUB 3\nRETURN\n3 GOSUB 4\nRETURN\n"
     "4 GOSUB 5\nRETURN\n5 XPRINT \"five\"\nRETURN\n",
     ""},
    {"gosub_sixth",
     "GOSUB 1\nEND\n1 GOSUB 2\nRETURN\n2 GOSUB 3\nRETURN\n3 GOSUB 4\nRETURN\n4 GOSUB 5\nRETURN\n"
     "5 XPRINT \"five\"\nGOSUB 6\nRETURN\n6 XPRINT \"six\"\nRETURN\n",
     ""},
    {"read_overflow", "DATA 1, 2\nREAD A, B\nXPRINT A; B\nREAD C\nXPRINT C\nEND\n", ""},
    {"read_type_mismatch", "DATA 1, \"X\"\nREAD A, B\nXPRINT A\nEND\n", ""},
    {"read_strings", "DATA \"a\", \"abc\", 5\nREAD A$, B$, C\nXPRINT STRLEN(A$); B$; C\nEND\n", ""},
    {"for_loops",
     "S = 0\nFOR I = 10 TO 1 STEP -3\nS = S + I\nNEXT I\nXPRINT S; I\n"
     "T = -2\nFOR I = 5 TO -1 STEP T\nXPRINT I\nT = T + 1\nNEXT I\nFOR I = -3 TO -1\nXPRINT "
     "I\nNEXT I\n"
     "FOR I = 1 TO 0\nXPRINT \"never\"\nNEXT I\nXPRINT I\n"
     "FOR I = 1 TO 3\nFOR J = I TO 3\nIF J = 2 THEN EXIT FOR\nXPRINT I; J\nNEXT J\nNEXT I\nEND\n",
     ""},
    {"if_blocks",
     "FOR I = 1 TO 4\nIF I = 1 THEN\nXPRINT \"one\"\nELSE IF I = 2 THEN\nXPRINT \"two\"\n"
     "ELSE IF I = 3 THEN\nXPRINT \"three\"\nELSE\nXPRINT \"more\"\nEND IF\n"
     "IF I > 2 THEN XPRINT \"big\"\nNEXT I\nEND\n",
     ""},
    {"return_without_gosub", "RETURN\nXPRINT 1\nEND\n", ""},
    {"on_gosub",
     "N = 0\nON N GOSUB 1, 2\nN = 3\nON N GOSUB 1, 2\nN = -1\nON N GOSUB 1, 2\nN = 2\n"
     "ON N GOSUB 1, 2\nN = 1\nON N GOSUB 1, 2\nXPRINT \"end\"\nEND\n1 XPRINT 1\nRETURN\n"
     "2 XPRINT 2\nRETURN\n",
     ""},
    {"select_case",
     "FOR I = 1 TO 4\nSELECT CASE I\nCASE 1\nXPRINT \"one\"\nCASE 2\nXPRINT \"two\"\n"
     "CASE ELSE\nXPRINT \"else\"\nEND SELECT\nNEXT I\n"
     "END\n",
     ""},
    {"select_fourth_level",
     "N = 1\nSELECT CASE N\nCASE 1\nSELECT CASE N\nCASE 1\nSELECT CASE N\nCASE 1\n"
     "XPRINT \"three\"\nSELECT CASE N\nCASE 1\nXPRINT \"four\"\nEND SELECT\nEND SELECT\n"
     "END SELECT\nEND SELECT\nEND\n",
     ""},
    {"do_loop_forms",
     "N = 0\nDO WHILE N < 3\nINC N\nLOOP\nXPRINT N\nDO UNTIL N = 0\nDEC N\nLOOP\nXPRINT N\n"
     "DO\nINC N\nLOOP WHILE N < 5\nXPRINT N\nDO\nINC N\nLOOP UNTIL N >= 8\nXPRINT N\n"
     "DO\nINC N\nIF N = 10 THEN EXIT DO\nLOOP\nXPRINT N\nWHILE N > 7\nDEC N\nWEND\nXPRINT N\n"
     "DO WHILE N > 100\nXPRINT \"never\"\nLOOP\nDO\nXPRINT \"once\"\nLOOP WHILE N > 100\nEND\n",
     ""},
    {"sub_copies_arguments_back",
     "DECLARE SUB P(A, B$)\nX = 1\nY$ = \"a\"\nP(X, Y$)\nXPRINT X; Y$\nP(5, \"lit\")\nXPRINT X\n"
     "END\nSUB P(A, B$)\nA = A + 10\nB$ = B$ + \"b\"\nXPRINT A; B$\nEND SUB\n",
     ""},
    {"function_results",
     "DECLARE FUNCTION TWICE$(S$)\nDECLARE FUNCTION FNA(X)\nDEF FNA(X) = X * 2 + 1\n"
     "XPRINT TWICE$(\"ab\"); FNA(20); FNA(FNA(1))\nEND\n"
     "FUNCTION TWICE$(S$)\nTWICE$ = S$ + S$\nEND FUNCTION\n",
     ""},
    {"recursion_to_five_calls",
     "DECLARE FUNCTION FACT(N)\nXPRINT FACT(5)\nXPRINT FACT(6)\nEND\nFUNCTION FACT(N)\n"
     "IF N <= 1 THEN\nFACT = 1\nELSE\nFACT = N * FACT(N - 1)\nEND IF\nEND FUNCTION\n",
     ""},
    {"frames_that_do_not_fit",
     "DECLARE SUB R(N)\nR(1)\nEND\nSUB R(N)\nDIM A(1000)\nA(1000) = N\nXPRINT A(1000)\n"
     "R(N + 1)\nEND SUB\n",
     ""},
    {"arrays",
     "DIM A(5)\nDIM B$(3)\nDIM M(2,3)\nFOR I = 0 TO 5\nA(I) = I * I\nNEXT I\n"
     "FOR I = 0 TO 2\nFOR J = 0 TO 3\nM(I, J) = I * 10 + J\nNEXT J\nNEXT I\n"
     "B$(2) = \"two\"\nK = 1\nB$(K + 2) = B$(2) + \"!\"\n"
     "XPRINT A(0); A(5); A(K + 2); M(2, 3); M(K, K + 1); M(1, 2); B$(2); B$(3)\nEND\n",
     ""},
    {"procedure_frames",
     "DECLARE SUB P(N, T$)\nDECLARE FUNCTION SUM(N)\nDECLARE FUNCTION CAT$(A$, B$)\nW$ = \"w\"\n"
     "P(3, W$)\nXPRINT SUM(4); W$; CAT$(CAT$(\"a\", W$), \"c\")\nEND\n"
     "SUB P(N, T$)\nDIM A(5)\nDIM S$(2)\nFOR I = 0 TO N\nA(I) = I * 3\nNEXT I\nS$(1) = T$\nK = 1\n"
     "S$(K + 1) = S$(K) + \"y\"\nT$ = S$(2)\nXPRINT A(N); A(N - 1); S$(2)\nGOSUB 10\n"
     "10 XPRINT \"g\"; N\nRETURN\nEND SUB\n"
     "FUNCTION SUM(N)\nIF N = 0 THEN\nSUM = 0\nELSE\nSUM = N + SUM(N - 1)\nEND IF\nEND FUNCTION\n"
     "FUNCTION CAT$(A$, B$)\nCAT$ = A$ + B$\nEND FUNCTION\n",
     ""},
    {"procedure_runs_main_code",
     "DECLARE SUB P()\nX = 5\nP()\nXPRINT X\nEND\n20 XPRINT \"main\"; X\nRETURN\n"
     "SUB P()\nX = 7\nGOSUB 20\nEND SUB\n",
     ""},
    {"shared_array_in_sub",
     "DECLARE SUB FILL(N)\nDIM SHARED V(5)\nFILL(5)\nXPRINT V(0); V(3); V(5)\nEND\n"
     "SUB FILL(N)\nFOR I = 0 TO N\nV(I) = I * I\nNEXT I\nEND SUB\n",
     ""},
    {"const_tables",
     "CONST BOUNDS(3) = {90, 75, 60, 0}\nCONST NAMES$(2) = {\"x\", \"yy\", \"zzz\"}\n"
     "CONST GRID(1,2) = {1, 2, 3, 4, 5, 6}\nCONST TOP = 7\n"
     "I = 2\nXPRINT BOUNDS(0); BOUNDS(I); NAMES$(I); NAMES$(1); GRID(1, 2); GRID(I - 1, 0); TOP\n"
     "END\n",
     ""},
    {"data_per_procedure",
     "DECLARE SUB P()\nDATA 1, 2\nREAD A\nP()\nREAD B\nXPRINT A; B\nRESTORE\nREAD C\nXPRINT C\n"
     "P()\nEND\nSUB P()\nDATA 10, 20\nREAD X\nXPRINT X\nRESTORE\nREAD Y\nXPRINT Y\nEND SUB\n",
     ""},
    {"procedure_without_data", "DECLARE SUB Q()\nDATA 5\nQ()\nEND\nSUB Q()\nREAD Z\nEND SUB\n", ""},
    {"stop", "XPRINT 1\nSTOP\nXPRINT 2\nEND\n", ""},
    {"runs_off_the_end", "GOTO 1\nEND\n1 XPRINT 1\n", ""},
    {"xprint_gb2312", "XPRINT \"\xD6\xD0\"; 5\nEND\n", ""},
    {"xprint_too_long",
     "A$ = \"1234567890123456789012345678901\"\nXPRINT A$; A$; A$; A$\nXPRINT A$; A$; A$; A$; A$\n"
     "END\n",
     ""},
    // The screen half: the text screen, drawing, keys and the timer.
    {"print_numbers_and_strings", "PRINT 1; -23; \"abc\"\nPRINT\nPRINT \"x\"\nEND\n", ""},
    {"print_error_text", "PRINT \"before\"\nA = 0\nA = 1 / A\nEND\n", ""},
    {"input", "INPUT A\nINPUT B\nINPUT S$\nXPRINT A; B; S$\nEND\n",
     "12a{ENTER}-{ENTER}Hi{LEFT}o{DEL}{DEL}{DEL}Yo{ENTER}"},
    {"getkey_codes", "10 K = GETKEY()\nXPRINT K\nGOTO 10\nEND\n",
     "aA1 .+-{UP}{DOWN}{LEFT}{RIGHT}{PGUP}{PGDN}{ENTER}{ESC}"},
    {"getkey_without_keys", "K = GETKEY()\nXPRINT K\nK = GETKEY()\nEND\n", "z"},
    {"keydetect", "XPRINT KEYDETECT()\nK = GETKEY()\nXPRINT KEYDETECT()\nEND\n", "a"},
    {"drawing",
     "BOX(10, 10, 60, 40)\nLINE(0, 95, 159, 0)\nCIRCLE(100, 40, 20)\nFILLCIRCLE(130, 70, 10)\n"
     "FILLRECT(5, 60, 40, 90)\nPSET(200, -5, 1)\nLCDREVERSE(0, 0, 30, 20)\nEND\n",
     ""},
    {"clearing_and_text_drawing",
     "FILLRECT(0, 0, 159, 95)\nCLSPART(10, 10, 50, 30)\nRECTCLEAR(60, 10, 100, 40)\n"
     "LINECLEAR(0, 95, 159, 50)\nCIRCLECLEAR(120, 60, 15)\nSYSPUTCHAR(2, 50, 65)\n"
     "SYSPUTCHAR(12, 50, \xD6\xD0)\nSYSPRTSTRG(30, 60, -123)\nSYSPRTSTRG(70, 70, "
     "\"x\xB9\xFAy\")\nEND\n",
     ""},
    {"picture_table",
     "CONST SMILE!() = {0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, "
     "0x3c, 0x42, 0xa5, 0x81, 0xa5, 0x99, 0x42, 0x3c}\nPUTPCT(64, 44, 8, 8, SMILE)\n"
     "PUTPCT(150, 90, 8, 8, SMILE)\nEND\n",
     ""},
    {"print_scrolls_with_double_byte_text",
     "FOR I = 1 TO 8\nPRINT I; \"\xD6\xD0\xCE\xC4"
     "abc\xD6\xD0\xCE\xC4\xD6\xD0\"; I * 1000\nNEXT I\n"
     "PRINT \"123456789012345678\xD6\xD0x\"\nLOCATE(3, 7)\nPRINT \"here\"; 5\nEND\n",
     ""},
    {"print_long_text",
     "A$ = \"1234567890123456789012345678901\"\nPRINT A$; A$; A$\nPRINT \"z\"\nEND\n", ""},
    {"cls_and_locate",
     "PRINT \"gone\"\nCLS\nLOCATE(9, 30)\nPRINT \"!\"\nLOCATE(0, 0)\nPRINT \"top\"\nEND\n", ""},
    {"input_limits", "INPUT S$\nXPRINT STRLEN(S$)\nLOCATE(2, 5)\nINPUT N\nXPRINT N\nEND\n",
     "1234567890123456789012345678901234{ENTER}77{ENTER}"},
    {"input_ends_on_other_function_key", "INPUT A\nXPRINT A\nEND\n", "1{UP}"},
    {"getkey_delete_ends", "K = GETKEY()\nXPRINT K\nEND\n", "{DEL}"},
    {"pause_takes_any_key", "PAUSE\nXPRINT KEYDETECT()\nPAUSE\nXPRINT 2\nEND\n", "{ESC}{UP}"},
    {"timer_tick", "TIMEROPEN(10)\nK = GETKEY()\nXPRINT K\nTIMERCLOSE()\nEND\n", ""},
    {"delay_shows_the_picture", "BOX(0, 0, 20, 20)\nDELAY(3)\nK = GETKEY()\nEND\n", ""},
    {"example_guess", "@guess.bas", "{UP}{UP}{DOWN}{UP}"},
    {"example_scores", "@scores.bas", "1{ENTER}2{ENTER}"},
    {"example_scores_ends", "@scores.bas", "3"},
    {"example_shapes", "@shapes.bas", "a"},
};

// simvm's own line behind the program's output.
std::string without_end_message(std::string output) {
    // The closing message simvm writes after a program ends. Only a copy at the very end of the
    // output is removed; the same text elsewhere stays.
    const std::string end = "程序运行结束，按任意键退出！\n";
    if (output.size() >= end.size() &&
        output.compare(output.size() - end.size(), end.size(), end) == 0)
        output.erase(output.size() - end.size());
    // Then one newline is dropped if the output is a lone newline or ends in an empty line. "7"
    // followed by two newlines becomes "7" and one newline, while "7" and one newline stays, since
    // the character before that newline is not a newline.
    if (!output.empty() && output.back() == '\n' &&
        (output.size() == 1 || output[output.size() - 2] == '\n'))
        output.pop_back();
    return output;
}

// halden ends with the run's end code; simvm with 0 for any end of the program,
// 124 for a time-out and 125 when the keys ran out. The end text is on the screen.
int simvm_status_for(int halden_status) {
    // When halden ends with 3, the expected simvm status is 0. Statuses 124 and 125 pass through
    // unchanged, so a time-out or a key script that runs dry must happen on both paths.
    return halden_status == 124 || halden_status == 125 ? halden_status : 0;
}

// Parameterised over g_cases. The fixture adds no setup; each test builds its own directory.
class DevicePath : public ::testing::TestWithParam<PathCase> {};

// Compiles and runs the case with halden, then with Quillo, Mordo and simvm, using the same
// directory, keys and time-out. It then compares the end status, the message output and the screen
// image.
TEST_P(DevicePath, EndsAndShowsAsHalden) {
    const PathCase& c = GetParam();
    // A fresh directory per case. The relative names below (p.bas, p.obj, p.zqe, a.png, b.png)
    // refer to files in it, and every run_process call is given its path.
    TempDir dir;
    std::string source = c.source;
    // Every case's source is non-empty, so source[0] exists.
    if (source[0] == '@') {
        // A program of examples/.
        std::ifstream in(std::string(QUILLO_EXAMPLES_DIR) + "/" + source.substr(1),
                         std::ios::binary);
        source.assign(std::istreambuf_iterator<char>(in), {});
        // An unreadable or missing example leaves source empty, and the case fails here instead of
        // compiling an empty program.
        ASSERT_FALSE(source.empty());
    }
    // Binary mode writes the bytes unchanged. The temporary stream is closed at the end of this
    // statement, before halden reads the file.
    std::ofstream(dir.file("p.bas"), std::ios::binary) << source;

    ProcessResult compiled =
        run_process(HALDEN_PROGRAM, {"--compile", "p.bas", "p.bsc"}, dir.path());
    // Compilation must succeed; its output is printed when it does not.
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    std::vector<std::string> keys;
    // *c.keys tests the first character, so an empty key script adds nothing.
    if (*c.keys) keys = {"--keys", c.keys};
    std::vector<std::string> args{"--run", "p.bsc", "--screen", "a.png", "--timeout", "10"};
    args.insert(args.end(), keys.begin(), keys.end());
    // halden's status is not asserted because it is the reference and may be any end code.
    // simvm_status_for maps it below.
    ProcessResult halden = run_process(HALDEN_PROGRAM, args, dir.path());

    // Quillo compiles p.bas; Mordo is then given p.obj, the object file Quillo is expected to
    // leave beside it.
    ProcessResult quillo = run_process(QUILLO_PROGRAM, {"p.bas"}, dir.path());
    ASSERT_EQ(quillo.status, 0);
    // Mordo links p.obj into p.zqe and writes the line table p.zqe.lines beside it when the object
    // has line rows.
    ProcessResult mordo = run_process(MORDO_PROGRAM, {"p.obj", "p.zqe"}, dir.path());
    ASSERT_EQ(mordo.status, 0);
    // args is reused with the same time-out and key script, but simvm's screen goes to b.png so
    // that both images survive for the comparison.
    args = {"--run", "p.zqe", "--screen", "b.png", "--timeout", "10"};
    args.insert(args.end(), keys.begin(), keys.end());
    ProcessResult simvm = run_process(SIMVM_PROGRAM, args, dir.path());

    // halden's status is streamed so that a mismatch shows which end the reference took.
    EXPECT_EQ(simvm.status, simvm_status_for(halden.status))
        << "halden ended with " << halden.status;
    // simvm's output, minus its closing message, must equal halden's byte for byte.
    EXPECT_EQ(without_end_message(simvm.output), halden.output);
    PngImage a, b;
    // Both runs must have written a screen image; ASSERT stops the case before it compares pixels
    // that are absent.
    ASSERT_TRUE(read_png_file(dir.file("a.png"), a));
    ASSERT_TRUE(read_png_file(dir.file("b.png"), b));
    // Sizes are compared first, so a difference in size is reported as such rather than only as
    // unequal pixels.
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    // EXPECT_TRUE with == keeps a failure to one line instead of printing both pixel buffers.
    EXPECT_TRUE(a.pixels == b.pixels) << "the screens differ";
}

// Each instance is named Programs/DevicePath.EndsAndShowsAsHalden/<name>, taken from the case, so
// a failure report or a test filter names the program.
INSTANTIATE_TEST_SUITE_P(Programs, DevicePath, ::testing::ValuesIn(g_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
