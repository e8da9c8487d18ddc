// Code shapes of expressions: operands, precedence, result places, calls and elements.
// Offsets: X$ 0x00, A 0x20, B 0x22, C 0x24; temporaries are provisional from 0.
#include "compiler/tests/compile_fixture.h"

namespace {

class ExpressionTest : public LiveCompile {};

struct Shape {
    const char* statement;
    const char* code; // hex with blanks, or "fail:N"
};

TEST_F(ExpressionTest, CodeShapes) {
    const Shape cases[] = {
        // 2 + 3 * 4: the product goes into the destination, then the sum.
        {"A = 2 + 3 * 4", "38 FBFF0400 FBFF0300 2000  39 FDFF 2000 FBFF0200 2000"},
        {"A = B - C - 5", "3B 2400 2200 2000  3B FBFF0500 2000 2000"},
        {"A = B < C < 5", "41 FDFF 2400 2200 2000  41 FDFF FBFF0500 2000 2000"},
        {"A = B + C << 2", "3E FBFF0200 2400 2000  39 FDFF 2000 2200 2000"},
        {"A = B << 2 + C", "39 FDFF 2400 FBFF0200 2000  3E 2000 2200 2000"},
        {"A = B * C << 2", "38 2400 2200 2000  3E FBFF0200 2000 2000"},
        // Both comparisons before the OR; the second needs a temporary.
        {"A = B = 1 OR C = 2",
         "42 FDFF FBFF0100 2200 2000  42 FDFF FBFF0200 2400 0000  4F 0000 2000 0000"
         "  51 FDFF 0000 2000"},
        {"A = (B + 1) - 2", "39 FDFF FBFF0100 2200 2000  3B FBFF0200 2000 2000"},
        {"A = - - 5", "51 FDFF FBFF0500 2000"},
        {"A = - - - 5", "3C FBFF0500 2000"},
        {"A = NOT NOT 3", "4E FBFF0300 2000  4E 2000 2000"},
        {"A = NOT - B", "3C 2200 2000  4E 2000 2000"},
        {"A = -(B + 1)", "39 FDFF FBFF0100 2200 2000  3C 2000 2000"},
        {"A = 7 \\\\ 2", "46 FBFF0200 FBFF0700 2000"},
        {"A = 40000", "51 FDFF FBFF409C 2000"},
        {"A = 1.9", "51 FDFF FBFF0100 2000"},
        {"A = B", "51 FDFF 2200 2000"},
        {"A = A", ""},
        {"A = A + 1", "39 FDFF FBFF0100 2000 2000"},
        // The destination is read again after the product: a temporary holds it.
        {"A = A * 2 + A", "38 FBFF0200 2000 0000  39 FDFF 2000 0000 0000  51 FDFF 0000 2000"},
        {"A = B MOD 3 XOR C AND 1 IMP B EQV C",
         "4D FBFF0300 2200 2000  50 2400 2000 2000  4B 2400 2200 0000  4C 0000 FBFF0100 0000"
         "  4A 0000 2000 0000  51 FDFF 0000 2000"},
        {"A = \"a\" < \"b\"", "41 FCFF FAFF000000 FAFF000000 2000"},
        {"X$ = X$ + \"b\"", "39 FCFF FAFF000000 0000 0000"},
        {"A = GETKEY()", "52 12 2000"},
        {"A = ABS(B)", "52 13 2200 2000"},
        {"A = ABS(B + 1)", "39 FDFF FBFF0100 2200 0000  52 13 0000 2000"},
        {"A = STRLEN(X$) + 1", "52 03 0000 2000  39 FDFF FBFF0100 2000 2000"},
        // Failures.
        {"A = (B", "fail:0"},
        {"A = B)", "fail:0"},
        {"A = ", "fail:0"},
        {"A = B C", "fail:0"},
        {"A = 2 (3)", "fail:0"},
        {"A = - NOT 1", "fail:0"},
        {"A = 7 \\ 2", "fail:0"},
        {"A = \"ab\" + 1", "fail:0"},
        {"X$ = \"0123456789012345678901234567890\"", "51 FCFF FAFF000000 0000"},
        {"X$ = \"01234567890123456789012345678901\"", "fail:0"},
        {"X$ = \"abc", "fail:0"},
        {"A = CLSPART(0, 0, 1, 1)", "fail:0"},
        {"A = GETKEY", "fail:0"},
        {"A = GETKEY(1)", "fail:0"},
        {"A = ABS()", "fail:0"},
        {"A = ABS(X$)", "fail:0"},
        {"A = B # C", "fail:0"},
        {"X$ = 5", "fail:0"},
    };
    for (const Shape& c : cases) {
        std::string want = c.code[0] == 'f' ? c.code : squeeze(c.code);
        EXPECT_EQ(code(c.statement), want) << c.statement;
    }
}

TEST_F(ExpressionTest, StringRoutinesWriteOnlyIntoStringVariables) {
    // Arguments other than plain variables are first compiled into temporaries.
    EXPECT_EQ(code("STRCPY(X$, \"a\")"), squeeze("51 FCFF FAFF000000 0000  52 02 0000 0000"));
    EXPECT_EQ(code("Y$ = X$"), squeeze("51 FCFF 0000 2600"));
    EXPECT_EQ(code("STRCAT(Y$, X$)"), squeeze("52 19 2600 0000"));
    EXPECT_EQ(code("STRCPY(\"a\", X$)"), "fail:34");
    EXPECT_EQ(code("STRNCAT(X$ + Y$, X$, 2)"), "fail:34");
    EXPECT_EQ(code("STRCAT(A, X$)"), "fail:34");
    // A routine with a value is no statement; SYSPRTSTRG's third operand is typed.
    EXPECT_EQ(code("ABS(1)"), "fail:34");
    EXPECT_EQ(code("SYSPRTSTRG(1, 2, X$)"),
              squeeze("51 FDFF FBFF0100 0000  51 FDFF FBFF0200 0200  52 07 0000 0200 FCFF 0000"));
    EXPECT_EQ(code("SYSPUTCHAR(1, 2, \xB0\xA1)"),
              squeeze("51 FDFF FBFF0100 0000  51 FDFF FBFF0200 0200  52 06 0000 0200 FBFFA1B0"));
}

TEST_F(ExpressionTest, ArrayElements) {
    add_array("T", 0, 10);       // 11 numbers at 0x26
    add_array("S$", 1, 2, 3);    // 12 strings at 0x3C
    add_array("G", 0, 4, -1, 1); // global, base 0
    m_ctx.current->arrays[2].base = 0;
    const Shape cases[] = {
        {"A = T(10)", "51 FDFF 3A00 2000"},
        {"A = T(11)", "fail:0"},
        // A read of the destination still waiting keeps the element out of it.
        {"A = A + T(1)", "51 FDFF 2800 0000  39 FDFF 0000 2000 0000  51 FDFF 0000 2000"},
        {"A = T(B)", "51 FDFF 2200 0000  58 01 0000 2600  51 FDFF F7FF0000 2000"},
        {"X$ = S$(1, 2)", "51 FCFF FC00 0000"},
        {"X$ = S$(1, B)", "51 FDFF FBFF0100 0000  51 FDFF 2200 0200  58 04 0000 0400 0200 3C00"
                          "  51 FCFF F7FF0000 0000"},
        {"A = G(B)", "51 FDFF 2200 0000  58 01 0000 0000  51 FDFF FEFFF7FF0000 2000"},
        {"A = T(1, 2)", "fail:0"},
        {"T(3) = B + 1", "39 FDFF FBFF0100 2200 0200  51 FDFF 0200 2C00"},
        {"T(B) = 7",
         "51 FDFF 2200 0200  58 01 0200 2600  51 FDFF FBFF0700 0400  51 FDFF 0400 F7FF0200"},
        {"G(1) = 2", "51 FDFF FBFF0200 0200  51 FDFF 0200 FEFF0200"},
        {"T(1) = X$", "fail:0"},
        {"U(1) = 1", "fail:0"},
    };
    for (const Shape& c : cases) {
        std::string want = c.code[0] == 'f' ? c.code : squeeze(c.code);
        EXPECT_EQ(code(c.statement), want) << c.statement;
    }
}

} // namespace
