// Every message of the block statements, procedures, DATA and the declarations,
// each with the line it must name.
#include <string>

#include "compiler/compile_messages.h"
#include "compiler/tests/compile_fixture.h"

namespace {

// One compile to run: the whole source, the line its message must name, and which message that is.
struct Case {
    const char* source;
    int line; // 0: a message of the end of the compile, shown without a line
    CompileMessage message;
};

std::string expected(const Case& c) {
    if (c.line == 0) return g_compileMessages[c.message];
    return "第" + std::to_string(c.line) + "行:" + g_compileMessages[c.message];
}

// Joins numbered copies of text: repeat("G", 3, ", ") gives "G0, G1, G2". The numbers keep every
// name distinct, so a name list built this way has no duplicates.
std::string repeat(const std::string& text, int count, const std::string& separator) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? separator : "") + text + std::to_string(i);
    return s;
}

// Repeats text count times with nothing between; times(", 0x0f", 16) adds sixteen values to a
// picture table.
std::string times(const std::string& text, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += text;
    return s;
}

// Each source compiles alone. A case fails unless the reported text matches and exactly one
// message was reported, so an earlier line that also raises a message fails it. The source is
// streamed with each failure to show which case broke.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        CompileOutcome out = compile_source(c.source);
        EXPECT_EQ(out.message, expected(c)) << c.source;
        EXPECT_EQ(out.messages, 1) << c.source;
    }
}

TEST(BlockMessages, LoopsAndBranches) {
    // A NEXT with no name, another name, or inside an open IF is MSG_NEXT_WITHOUT_FOR on the
    // NEXT's line. A malformed FOR header, a CONST or string counter, and a string start, limit or
    // step all give MSG_CONDITION_NOT_NUMBER. SELECT CASE wants a numeric variable that already
    // exists: a number, S$ or an unset Q$ is refused. ON with eleven labels gives
    // MSG_ON_TOO_MANY_LABELS.
    expect_cases({
        // FOR, NEXT, EXIT FOR.
        {"FOR I = 1 TO 3\nNEXT I\nEND\n", 0, MSG_SUCCESS},
        {"FOR I = 1 TO 3\nEND\n", 0, MSG_UNMATCHED_BLOCK},
        {"FOR S$ = 1 TO 3\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"CONST K = 1\nFOR K = 1 TO 3\n", 2, MSG_CONDITION_NOT_NUMBER},
        {"FOR I = 1 FOR 3\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"FOR = 1 TO 3\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"FOR I + 1 = 1 TO 3\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"FOR I = \"a\" TO 3\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"FOR I = 1 TO \"a\"\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"FOR I = 1 TO 3 STEP \"a\"\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"I = 1\nNEXT I\n", 2, MSG_NEXT_WITHOUT_FOR},
        {"FOR I = 1 TO 3\nNEXT\n", 2, MSG_NEXT_WITHOUT_FOR},
        {"FOR I = 1 TO 3\nNEXT Q\n", 2, MSG_NEXT_WITHOUT_FOR},
        {"J = 1\nFOR I = 1 TO 3\nNEXT J\n", 3, MSG_NEXT_WITHOUT_FOR},
        {"FOR I = 1 TO 3\nIF I THEN\nNEXT I\n", 3, MSG_NEXT_WITHOUT_FOR},
        {"EXIT FOR\n", 1, MSG_EXIT_FOR_WITHOUT_FOR},
        // IF, ELSE IF, ELSE, END IF, EXIT IF and the single-line IF.
        {"A = 1\nIF A\n", 2, MSG_IF},
        {"A = 1\nIF THEN\n", 2, MSG_IF},
        {"IF Q THEN\n", 1, MSG_IF},
        {"ELSE\n", 1, MSG_IF},
        {"ELSE IF 1 THEN\n", 1, MSG_IF},
        {"END IF\n", 1, MSG_IF},
        {"A = 1\nIF A THEN\nELSE\nELSE IF A THEN\n", 4, MSG_IF},
        {"A = 1\nIF A THEN\nELSE\nELSE\n", 4, MSG_IF},
        {"A = 1\nIF A THEN\nELSE IF \"a\" THEN\n", 3, MSG_CONDITION_NOT_NUMBER},
        {"A = 1\nIF A THEN PRINT 1,2\n", 2, MSG_IF},
        {"A = 1\nIF A THEN FOR I = 1 TO 2\n", 2, MSG_IF},
        {"A = 1\nIF A THEN PRINT 1 ELSE PRINT 2\nEND\n", 0, MSG_SUCCESS},
        {"A = 1\nIF A THEN IF A THEN PRINT 1\nEND\n", 0, MSG_SUCCESS},
        {"A = 1\nIF A THEN GOTO 10 : PRINT 1\n10 END\n", 0, MSG_SUCCESS},
        {"A = 1\nIF A THEN\nEND\n", 0, MSG_UNMATCHED_BLOCK},
        {"A = 1\nDO\nIF A THEN EXIT DO\nLOOP\nFOR I = 1 TO 2\nIF I THEN EXIT FOR\nNEXT I\nEND\n", 0,
         MSG_SUCCESS},
        {"EXIT IF\n", 1, MSG_EXIT_IF_WITHOUT_IF},
        {"A = 1\nIF A THEN\nEND IF\nEXIT IF\n", 4, MSG_EXIT_IF_WITHOUT_IF},
        // SELECT CASE, CASE, CASE ELSE, END SELECT.
        {"SELECT CASE\n", 1, MSG_SELECT_VARIABLE_MISSING},
        {"SELECT CASE 5\n", 1, MSG_SELECT_VARIABLE_MISSING},
        {"S$ = \"a\"\nSELECT CASE S$\n", 2, MSG_SELECT_VARIABLE_MISSING},
        {"SELECT CASE Q$\n", 1, MSG_SELECT_VARIABLE_MISSING},
        {"CASE 1\n", 1, MSG_SELECT},
        {"N = 1\nSELECT CASE N\nCASE ELSE\n", 3, MSG_SELECT},
        {"N = 1\nSELECT CASE N\nEND SELECT\n", 3, MSG_SELECT},
        {"END SELECT\n", 1, MSG_SELECT},
        {"N = 1\nSELECT CASE N\nCASE \"a\"\n", 3, MSG_CASE_CONDITION},
        {"N = 1\nSELECT CASE N\nCASE 1\nCASE ELSE\nCASE 2\n", 5, MSG_SELECT},
        {"N = 1\nSELECT CASE N + 1\nCASE N\nEND SELECT\nEND\n", 0, MSG_SUCCESS},
        // ON.
        {"N = 1\nON N\n", 2, MSG_ON},
        {"ON GOSUB 10\n", 1, MSG_ON},
        {"ON \"a\" GOSUB 10\n", 1, MSG_ON},
        {"N = 1\nON N GOSUB +\n", 2, MSG_GOSUB_LABEL_NOT_FOUND},
        {"N = 1\nON N GOSUB 10; 20\n", 2, MSG_SEPARATOR_NOT_COMMA},
        {"N = 1\nON N GOSUB 1,2,3,4,5,6,7,8,9,10,11\n", 2, MSG_ON_TOO_MANY_LABELS},
        {"N = 1\nON N GOSUB\nEND\n", 0, MSG_SUCCESS},
        {"N = 1\nON N GOSUB NOWHERE\nEND\n", 2, MSG_UNDEFINED_FUNCTION},
        // DO, LOOP, WHILE, WEND.
        {"DO WHILE \"a\"\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"DO UNTIL\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"DO\nLOOP UNTIL \"a\"\n", 2, MSG_CONDITION_NOT_NUMBER},
        {"WHILE \"a\"\n", 1, MSG_CONDITION_NOT_NUMBER},
        {"N = 1\nDO WHILE N\nLOOP WHILE N\n", 3, MSG_DO},
        {"N = 1\nDO\nEXIT DO\nLOOP WHILE N\n", 4, MSG_DO},
        {"LOOP UNTIL 1\n", 1, MSG_DO},
        {"N = 1\nDO WHILE N\nEXIT DO\n", 3, MSG_EXIT_DO_WITHOUT_DO},
        {"EXIT DO\n", 1, MSG_EXIT_DO_WITHOUT_DO},
        {"LOOP\n", 1, MSG_DO_LOOP},
        {"N = 1\nFOR I = 1 TO 2\nDO\nEXIT FOR\nLOOP\n", 5, MSG_DO_LOOP},
        {"N = 1\nDO UNTIL N\nEXIT DO\nLOOP\n", 3, MSG_EXIT_DO_WITHOUT_DO},
        {"WEND\n", 1, MSG_WHILE},
        {"N = 1\nWHILE N\nLOOP\n", 3, MSG_DO_LOOP},
        {"N = 1\nDO\nWEND\n", 3, MSG_WHILE},
    });
}

// In the first case, a SUB with no DECLARE anywhere is refused on its own line. With any DECLARE
// present, the undeclared SUB P compiles. So the leading DECLARE SUB Q() of most sources lets a
// case reach the check it is after.
TEST(BlockMessages, Procedures) {
    // Eleven parameters fail in both DECLARE and SUB, and ten compile. A DECLARE inside a SUB is
    // refused when nothing or a DIM comes before it, but a PRINT before it lets it pass. A
    // declared SUB that is called but has no body gives MSG_UNDEFINED_FUNCTION on the call's line;
    // with a body after END, the same program compiles.
    expect_cases({
        {"SUB P()\nEND SUB\nEND\n", 1, MSG_DEFINITION_UNLIKE_DECLARATION},
        {"DECLARE SUB P()\nSUB P()\nEND SUB\nEND\n", 0, MSG_SUCCESS},
        {"DECLARE SUB P(A, B$)\nSUB P(A, B)\n", 2, MSG_DEFINITION_UNLIKE_DECLARATION},
        {"DECLARE SUB Q()\nSUB P(A)\nEND SUB\nEND\n", 0, MSG_SUCCESS},
        {"DECLARE SUB Q()\nSUB P\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DECLARE SUB Q()\nSUB\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DECLARE SUB Q()\nSUB P(A;B)\n", 2, MSG_OUT_OF_MEMORY},
        {"DECLARE SUB Q()\nSUB P(A,)\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DECLARE SUB Q()\nSUB ABS()\n", 2, MSG_FUNCTION_IS_BUILTIN},
        {"DECLARE SUB Q()\nSUB P()\nEND SUB\nSUB P()\n", 4, MSG_FUNCTION_IS_BUILTIN},
        {"DECLARE SUB Q()\nFUNCTION ABS(X)\n", 2, MSG_DUPLICATE_FUNCTION},
        {"DECLARE SUB Q()\nFUNCTION F\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DECLARE SUB Q()\nFUNCTION F(A;B)\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DECLARE SUB Q()\nSUB P()\nSUB R()\n", 3, MSG_NESTED_FUNCTION},
        {"DECLARE SUB Q()\nSUB P()\nFUNCTION F()\n", 3, MSG_NESTED_FUNCTION},
        {"DECLARE SUB Q()\nA = 1\nIF A THEN\nSUB P()\nEND SUB\nEND IF\nEND\n", 0, MSG_SUCCESS},
        {"DECLARE SUB Q()\nSUB P(A,B,C,D,E,F,G,H,I,J,K)\n", 2, MSG_TOO_MANY_PARAMETERS},
        {"DECLARE SUB P(A,B,C,D,E,F,G,H,I,J,K)\n", 1, MSG_TOO_MANY_PARAMETERS},
        {"DECLARE SUB P(A,B,C,D,E,F,G,H,I,J)\nEND\n", 0, MSG_SUCCESS},
        {"DECLARE X P()\n", 1, MSG_PARSE_ERROR},
        {"DECLARE SUB\n", 1, MSG_DECLARATION},
        {"DECLARE SUB P\n", 1, MSG_DECLARATION},
        {"DECLARE SUB P(A B)\n", 1, MSG_DECLARATION},
        {"DECLARE SUB P(,)\n", 1, MSG_DECLARATION},
        {"DECLARE FUNCTION CIRCLE(A)\n", 1, MSG_FUNCTION_IS_BUILTIN},
        {"DECLARE SUB P()\nDECLARE SUB P()\n", 2, MSG_ALREADY_DECLARED},
        {"DECLARE SUB Q()\nSUB P()\nEND SUB\nDECLARE SUB P()\n", 4, MSG_FUNCTION_IS_BUILTIN},
        {"DECLARE SUB Q()\nSUB P()\nDECLARE SUB R()\n", 3, MSG_PARSE_ERROR},
        {"DECLARE SUB Q()\nSUB P()\nDIM A\nDECLARE SUB R()\n", 4, MSG_PARSE_ERROR},
        {"DECLARE SUB Q()\nSUB P()\nPRINT 1\nDECLARE SUB R()\nEND SUB\nEND\n", 0, MSG_SUCCESS},
        {"END SUB\n", 1, MSG_PARSE_ERROR},
        {"DECLARE SUB Q()\nSUB P()\nEND FUNCTION\n", 3, MSG_PARSE_ERROR},
        {"DECLARE SUB Q()\nSUB P()\nFOR I = 1 TO 2\nEND SUB\n", 4, MSG_PARSE_ERROR},
        {"DECLARE SUB Q()\nSUB P()\nEND\n", 0, MSG_UNMATCHED_BLOCK},
        {"DEF A(X) = X\n", 1, MSG_TOO_MANY_DIMENSIONS},
        {"DECLARE SUB Q()\nDEF FNA(X)=X*2\n", 2, MSG_BAD_FUNCTION_NAME},
        {"DEF FNA(X) = X * 2\n", 1, MSG_DEFINITION_UNLIKE_DECLARATION},
        {"DECLARE FUNCTION FNA(X)\nDEF FNA(X) = X * 2\nPRINT FNA(2)\nEND\n", 0, MSG_SUCCESS},
        {"DECLARE FUNCTION FNA(X)\nDEF FNA(X) = X$\n", 2, MSG_PARSE_ERROR},
        {"DECLARE FUNCTION F(X)\nFUNCTION F(X)\nEND FUNCTION\nF(1)\n", 4, MSG_CALL_HAS_RESULT},
        {"DECLARE FUNCTION F(X)\nF(1)\n", 2, MSG_CALL_HAS_RESULT},
        {"DECLARE SUB P(X)\nP(1, 2)\n", 2, MSG_FUNCTION},
        {"DECLARE SUB P(X$)\nP(1)\n", 2, MSG_FUNCTION},
        {"DECLARE SUB P(X)\nP(1)\nEND\n", 2, MSG_UNDEFINED_FUNCTION},
        {"DECLARE SUB P(X)\nP(1)\nEND\nSUB P(Y)\nEND SUB\n", 0, MSG_SUCCESS},
        {"CALL P()\n", 1, MSG_PARSE_ERROR},
    });
}

TEST(BlockMessages, DeclarationsAndData) {
    expect_cases({
        // CONST.
        {"CONST N = 5\nN = 1\n", 2, MSG_CONST_WRITTEN},
        {"CONST\n", 1, MSG_CONST_DEFINITION},
        {"CONST N 5\n", 1, MSG_CONST_DEFINITION},
        {"CONST S$ = abc\n", 1, MSG_CONST_DEFINITION},
        {"CONST S$ = \"0123456789012345678901234567890\"\nEND\n", 0, MSG_SUCCESS},
        {"CONST S$ = \"01234567890123456789012345678901\"\n", 1, MSG_CONST_DEFINITION},
        {"CONST T(1, 2, 3) = {1}\n", 1, MSG_TOO_MANY_DIMENSIONS},
        {"CONST T(1) = {1, 2, 3}\n", 1, MSG_CONST_ARRAY_BOUNDS},
        {"CONST T(1) = {1, x}\n", 1, MSG_CONST_DEFINITION},
        {"CONST T(1) = {1 2}\n", 1, MSG_CONST_DEFINITION},
        {"CONST T(1) 1, 2\n", 1, MSG_CONST_DEFINITION},
        {"CONST T$(1) = {\"a\", b}\n", 1, MSG_CONST_DEFINITION},
        {"CONST T(16383) = {1}\nEND\n", 0, MSG_SUCCESS},
        {"CONST T(16384) = {1}\n", 1, MSG_CONST_DEFINITION},
        {"CONST T$(2047) = {\"a\"}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0xa0, 0x00, 0x01}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0x9f, 0x00, 0x01}\nEND\n", 0, MSG_SUCCESS},
        {"CONST P!() = {0x00, 0x08, 0x00, 0x61}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0x08, 0x01, 0x01}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0x08}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0x0A, 0x00, 0x01}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 8, 0x00, 0x01}\n", 1, MSG_CONST_DEFINITION},
        {"CONST P!() = {0x00, 0x100, 0x00, 0x01}\n", 1, MSG_CONST_DEFINITION},
        // Width 8 and height 1: 12 + 8 bytes.
        {"CONST P!() = {0x00, 0x08, 0x00, 0x01, 0, 0}\n", 1, MSG_CONST_DEFINITION},
        {("CONST P!() = {0x00, 0x08, 0x00, 0x01" + times(", 0x0f", 16) + "}\nEND\n").c_str(), 0,
         MSG_SUCCESS},
        {("CONST P!() = {0x00, 0x08, 0x00, 0x01" + times(", 0x0f", 17) + "}\n").c_str(), 1,
         MSG_CONST_ARRAY_BOUNDS},
        // A '\' continues the values; each line read counts for later messages.
        {"CONST T(5) = {1, \\\n\n  2, 3, \\ ignored\n4}\nPRINT 1,\n", 5, MSG_PRINT},
        {"CONST P!() = {0x00, 0x08, \\\n 0x00, 0x01}\nEND\n", 0, MSG_SUCCESS},
        {"CONST T(5) = {1, \\\n\n  \n", 3, MSG_CONST_DEFINITION},
        // DIM and COMMON SHARED.
        {"DIM A(10)\nDIM B$(2,3)\nEND\n", 0, MSG_SUCCESS},
        {"DIM\n", 1, MSG_PARSE_ERROR},
        {"DIM A(10, 20)\n", 1, MSG_ARRAY_DEFINITION},
        {"DIM A(10,20)\nEND\n", 0, MSG_SUCCESS},
        {"DIM A(10;20)\n", 1, MSG_SEPARATOR_NOT_COMMA},
        {"DIM A(0)\n", 1, MSG_ZERO_DIMENSION},
        {"DIM A()\n", 1, MSG_ZERO_DIMENSION},
        {"DIM A(X)\n", 1, MSG_ARRAY_DEFINITION},
        {"DIM A(10)\nDIM A(5)\n", 2, MSG_DUPLICATE_ARRAY},
        {"DIM A(32767)\n", 1, MSG_ARRAY_DEFINITION},
        {"DIM X\nDIM X\n", 2, MSG_PARSE_ERROR},
        {"DIM X\nEND\n", 0, MSG_SUCCESS},
        {"DIM A(1\n", 1, MSG_PARSE_ERROR},
        {"DIM SHARED X\n", 1, MSG_ARRAY_DEFINITION},
        {"DIM SHARED\n", 1, MSG_ARRAY_DEFINITION},
        {"DIM SHARED A(10;20)\nEND\n", 0, MSG_SUCCESS},
        {"DIM SHARED A(1)\nDIM SHARED A(2)\n", 2, MSG_DUPLICATE_ARRAY},
        {"DIM SHARED A(1)\nDIM SHARED B(1)\nDIM SHARED C(1)\nDIM SHARED D(1)\n"
         "DIM SHARED E(1)\nDIM SHARED F(1)\n",
         6, MSG_TOO_MANY_GLOBAL_ARRAYS},
        {"COMMON A\n", 1, MSG_PARSE_ERROR},
        {"COMMON SHARED\n", 1, MSG_PARSE_ERROR},
        {"COMMON SHARED ;A\n", 1, MSG_PARSE_ERROR},
        {"COMMON SHARED 5\n", 1, MSG_BAD_VARIABLE_NAME},
        {"COMMON SHARED A B\n", 1, MSG_BAD_VARIABLE_NAME},
        {"COMMON SHARED A, A\n", 1, MSG_DUPLICATE_VARIABLE},
        {("COMMON SHARED " + repeat("G", 20, ", ") + "\nEND\n").c_str(), 0, MSG_SUCCESS},
        {("COMMON SHARED " + repeat("G", 21, ", ") + "\n").c_str(), 1, MSG_TOO_MANY_GLOBALS},
        // DATA, READ, RESTORE.
        {"DATA 1, 3.7, \"abc\", .5\nRESTORE\nEND\n", 0, MSG_SUCCESS},
        {"DATA\nEND\n", 0, MSG_SUCCESS},
        {"DATA -5\n", 1, MSG_DATA},
        {"DATA abc\n", 1, MSG_DATA},
        {"DATA \"abc\n", 1, MSG_DATA},
        {"DATA \"0123456789012345678901234567890\"\nEND\n", 0, MSG_SUCCESS},
        {"DATA \"01234567890123456789012345678901\"\n", 1, MSG_DATA},
        {"DATA 1 2\n", 1, MSG_SEPARATOR_NOT_COMMA},
        {"READ A B\n", 1, MSG_SEPARATOR_NOT_COMMA},
        {"READ 5\n", 1, MSG_PARSE_ERROR},
        {"CONST N = 1\nREAD N\n", 2, MSG_CONST_WRITTEN},
        {"CONST T(1) = {1}\nREAD T(0)\n", 2, MSG_CONST_WRITTEN},
        {"DIM T(1)\nREAD T(0), T(X)\n", 2, MSG_PARSE_ERROR},
        {"READ A,B,C,D,E,F,G,H,I,J\nEND\n", 0, MSG_SUCCESS},
        {"READ A,B,C,D,E,F,G,H,I,J,K\n", 1, MSG_PRINT_TOO_MANY},
    });
}

TEST(BlockMessages, DeclareRefusedPrintsItsConsoleLine) {
    testing::internal::CaptureStdout();
    CompileOutcome out = compile_source("DECLARE SUB Q()\n\nSUB P()\nDECLARE SUB R()\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line:4 you cann't delcare here!\n");
    EXPECT_EQ(out.message, "第4行:解析错误");
}

TEST(BlockMessages, LimitsOfProcedures) {
    // The 50th SUB or FUNCTION fails.
    std::string source = "DECLARE SUB Q()\n";
    for (int i = 0; i < 49; ++i)
        source += "SUB P" + std::to_string(i) + "()\nEND SUB\n";
    EXPECT_EQ(compile_source(source + "END\n").message, "编译成功!");
    EXPECT_EQ(compile_source(source + "SUB LAST()\n").message, "第100行:定义了太多函数和sub");
    // The main program's variables are tested at the END SUB after them.
    std::string strings = "DECLARE SUB Q()\n";
    for (int i = 0; i < 289; ++i)
        strings += "S" + std::to_string(i) + "$ = \"\"\n";
    EXPECT_EQ(compile_source(strings + "SUB P()\nEND SUB\n").message,
              "第292行:编译错误,basic程序使用太多内存");
}

} // namespace
