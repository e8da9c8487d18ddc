// Code shapes of expressions: operands, precedence, result places, calls and elements.
// Offsets: X$ L0, A L32, B L34, C L36; temporaries are provisional from L0.
// Operands are listed as encoded: for the operators right, left, destination.
#include "compiler/tests/compile_fixture.h"

namespace {

class ExpressionTest : public LiveCompile {};

struct Shape {
    const char* statement;
    const char* code; // the disassembly, instructions joined by " | ", or "fail:NAME"
};

TEST_F(ExpressionTest, CodeShapes) {
    const Shape cases[] = {
        // 2 + 3 * 4: the product goes into the destination, then the sum.
        {"A = 2 + 3 * 4", "MUL #4, #3, L32 | ADD num, L32, #2, L32"},
        {"A = B - C - 5", "SUB L36, L34, L32 | SUB #5, L32, L32"},
        {"A = B < C < 5", "LT num, L36, L34, L32 | LT num, #5, L32, L32"},
        {"A = B + C << 2", "SHL #2, L36, L32 | ADD num, L32, L34, L32"},
        {"A = B << 2 + C", "ADD num, L36, #2, L32 | SHL L32, L34, L32"},
        {"A = B * C << 2", "MUL L36, L34, L32 | SHL #2, L32, L32"},
        // Both comparisons before the OR; the second needs a temporary.
        {"A = B = 1 OR C = 2",
         "EQ num, #1, L34, L32 | EQ num, #2, L36, L0 | OR L0, L32, L0 | MOV num, L0, L32"},
        {"A = (B + 1) - 2", "ADD num, #1, L34, L32 | SUB #2, L32, L32"},
        {"A = - - 5", "MOV num, #5, L32"},
        {"A = - - - 5", "NEG #5, L32"},
        {"A = NOT NOT 3", "NOT #3, L32 | NOT L32, L32"},
        {"A = NOT - B", "NEG L34, L32 | NOT L32, L32"},
        {"A = -(B + 1)", "ADD num, #1, L34, L32 | NEG L32, L32"},
        {"A = 7 \\\\ 2", "IDIV #2, #7, L32"},
        {"A = 40000", "MOV num, #-25536, L32"},
        {"A = 1.9", "MOV num, #1, L32"},
        {"A = B", "MOV num, L34, L32"},
        {"A = A", ""},
        {"A = A + 1", "ADD num, #1, L32, L32"},
        // The destination is read again after the product: a temporary holds it.
        {"A = A * 2 + A", "MUL #2, L32, L0 | ADD num, L32, L0, L0 | MOV num, L0, L32"},
        {"A = B MOD 3 XOR C AND 1 IMP B EQV C",
         "MOD #3, L34, L32 | XOR L36, L32, L32 | EQV L36, L34, L0 | IMP L0, #1, L0 | AND L0, L32, "
         "L0 | MOV num, L0, L32"},
        {"A = \"a\" < \"b\"", "LT str, K@0000, K@0000, L32"},
        {"X$ = X$ + \"b\"", "ADD str, K@0000, L0, L0"},
        {"A = GETKEY()", "BUILTIN GETKEY -> L32"},
        {"A = ABS(B)", "BUILTIN ABS L34 -> L32"},
        {"A = ABS(B + 1)", "ADD num, #1, L34, L0 | BUILTIN ABS L0 -> L32"},
        {"A = STRLEN(X$) + 1", "BUILTIN STRLEN L0 -> L32 | ADD num, #1, L32, L32"},
        // Failures.
        {"A = (B", "fail:PARSE_ERROR"},
        {"A = B)", "fail:PARSE_ERROR"},
        {"A = ", "fail:PARSE_ERROR"},
        {"A = B C", "fail:PARSE_ERROR"},
        {"A = 2 (3)", "fail:PARSE_ERROR"},
        {"A = - NOT 1", "fail:PARSE_ERROR"},
        {"A = 7 \\ 2", "fail:PARSE_ERROR"},
        {"A = \"ab\" + 1", "fail:PARSE_ERROR"},
        {"X$ = \"0123456789012345678901234567890\"", "MOV str, K@0000, L0"},
        {"X$ = \"01234567890123456789012345678901\"", "fail:PARSE_ERROR"},
        {"X$ = \"abc", "fail:PARSE_ERROR"},
        {"A = CLSPART(0, 0, 1, 1)", "fail:PARSE_ERROR"},
        {"A = GETKEY", "fail:PARSE_ERROR"},
        {"A = GETKEY(1)", "fail:PARSE_ERROR"},
        {"A = ABS()", "fail:PARSE_ERROR"},
        {"A = ABS(X$)", "fail:PARSE_ERROR"},
        {"A = B # C", "fail:PARSE_ERROR"},
        {"X$ = 5", "fail:PARSE_ERROR"},
    };
    for (const Shape& c : cases) {
        std::string got = listing(c.statement);
        EXPECT_EQ(got, c.code) << c.statement;
    }
}

TEST_F(ExpressionTest, StringRoutinesWriteOnlyIntoStringVariables) {
    // Arguments other than plain variables are first compiled into temporaries.
    EXPECT_EQ(listing("STRCPY(X$, \"a\")"), "MOV str, K@0000, L0 | BUILTIN STRCPY L0, L0");
    EXPECT_EQ(listing("Y$ = X$"), "MOV str, L0, L38");
    EXPECT_EQ(listing("STRCAT(Y$, X$)"), "BUILTIN STRCAT L38, L0");
    EXPECT_EQ(listing("STRCPY(\"a\", X$)"), "fail:FUNCTION");
    EXPECT_EQ(listing("STRNCAT(X$ + Y$, X$, 2)"), "fail:FUNCTION");
    EXPECT_EQ(listing("STRCAT(A, X$)"), "fail:FUNCTION");
    // A routine with a value is no statement; SYSPRTSTRG's third operand is typed;
    // SYSPUTCHAR takes a GB2312 character as its two bytes.
    EXPECT_EQ(listing("ABS(1)"), "fail:FUNCTION");
    EXPECT_EQ(listing("SYSPRTSTRG(1, 2, X$)"),
              "MOV num, #1, L0 | MOV num, #2, L2 | BUILTIN SYSPRTSTRG L0, L2, str L0");
    EXPECT_EQ(listing("SYSPUTCHAR(1, 2, \xB0\xA1)"),
              "MOV num, #1, L0 | MOV num, #2, L2 | BUILTIN SYSPUTCHAR L0, L2, #-20319");
}

TEST_F(ExpressionTest, ArrayElements) {
    add_array("T", 0, 10);       // 11 numbers at 0x26
    add_array("S$", 1, 2, 3);    // 12 strings at 0x3C
    add_array("G", 0, 4, -1, 1); // global, base 0
    m_ctx.current->arrays[2].base = 0;
    const Shape cases[] = {
        {"A = T(10)", "MOV num, L58, L32"},
        {"A = T(11)", "fail:PARSE_ERROR"},
        // A read of the destination still waiting keeps the element out of it.
        {"A = A + T(1)", "MOV num, L40, L0 | ADD num, L0, L32, L0 | MOV num, L0, L32"},
        {"A = T(B)", "MOV num, L34, L0 | INDEX form 1; L0, base 38 | MOV num, [L0], L32"},
        {"X$ = S$(1, 2)", "MOV str, L252, L0"},
        {"X$ = S$(1, B)", "MOV num, #1, L0 | MOV num, L34, L2 | INDEX form 4; L0, dim 4, L2, base "
                          "60 | MOV str, [L0], L0"},
        {"A = G(B)", "MOV num, L34, L0 | INDEX form 1; L0, base 0 | MOV num, G[L0], L32"},
        {"A = T(1, 2)", "fail:PARSE_ERROR"},
        {"T(3) = B + 1", "ADD num, #1, L34, L2 | MOV num, L2, L44"},
        {"T(B) = 7",
         "MOV num, L34, L2 | INDEX form 1; L2, base 38 | MOV num, #7, L4 | MOV num, L4, [L2]"},
        {"G(1) = 2", "MOV num, #2, L2 | MOV num, L2, G2"},
        {"T(1) = X$", "fail:PARSE_ERROR"},
        {"U(1) = 1", "fail:PARSE_ERROR"},
    };
    for (const Shape& c : cases) {
        std::string got = listing(c.statement);
        EXPECT_EQ(got, c.code) << c.statement;
    }
}

} // namespace
