// The symbol file: what a compile records of its names, and what a reader
// refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler/symbol_file.h"
#include "compiler/tests/compile_fixture.h"
#include "icode/intermediate_code.h"

// Every index and for row points at the instruction it names, so that a run
// can find the array or counter from where it stands.
TEST(SymbolFile, CompileRecordsNamesAndTheirInstructions) {
    CompileOutcome out =
        compile_source("DIM SHARED G(5)\nDECLARE SUB S(N)\nDIM A(3)\nDIM B(2,4)\nI = 1\nA(I) = 1\n"
                       "B(I, I) = 2\nFOR K = 1 TO 3\nNEXT K\nS(1)\nEND\n"
                       "SUB S(N)\nDIM L(7)\nL(N) = G(N)\nEND SUB\n");
    ASSERT_EQ(out.message, "编译成功!");
    SymbolTable table;
    ASSERT_TRUE(parse_symbol_file(symbol_file_text(g_symbolTable), table));
    EXPECT_EQ(table.bsc_size, out.bsc.size());

    std::string arrays;
    for (const NamedSlot& a : table.arrays)
        arrays += a.scope + ":" + a.name + (a.global ? "@g" : "@f") + std::to_string(a.extent1) +
                  "x" + std::to_string(a.extent2) + " ";
    EXPECT_EQ(arrays, "-:A@f4x0 -:B@f3x5 S:L@f8x0 -:G@g6x0 ");
    std::string variables;
    for (const NamedSlot& v : table.variables)
        variables += v.scope + ":" + v.name + " ";
    EXPECT_EQ(variables, "-:I -:K S:N ");

    std::string sites;
    for (const CodeSite& s : table.sites) {
        ASSERT_LT(s.offset, out.bsc.size());
        EXPECT_EQ(out.bsc[s.offset], s.extent1 ? OP_INDEX : OP_ADDTO) << s.name;
        sites += s.name + " ";
    }
    EXPECT_EQ(sites, "A B K L G ");
}

TEST(SymbolFile, MalformedTablesAreRefused) {
    const std::string head = "quillo-syms 1\nbsc 200 0badf00d\n";
    ASSERT_TRUE(parse_symbol_file(head + "var - X frame 2\nindex 4b A 4 0\nlater kind\n",
                                  *std::make_unique<SymbolTable>()));
    const char* rows[] = {
        "var - X frame\n",         // no offset
        "var - X heap 2\n",        // no such place
        "var - X frame 70000\n",   // past 16 bits
        "array - A frame 0 0 0\n", // no extent
        "index 4b A 0 0\n",        // an index with no bounds
        "index c8 A 4 0\n",        // past the .bsc
        "for 4b\n",                // no name
        "var - \x01 frame 2\n",    // not a name
    };
    for (const char* row : rows) {
        SymbolTable table;
        EXPECT_FALSE(parse_symbol_file(head + row, table)) << row;
    }
    SymbolTable table;
    EXPECT_FALSE(parse_symbol_file("quillo-syms 2\nbsc 200 0badf00d\n", table));
    EXPECT_FALSE(parse_symbol_file("quillo-syms 1\nbsc 200\n", table));
}
