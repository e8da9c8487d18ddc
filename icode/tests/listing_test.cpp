// The disassembler on hand-made code: every operand kind, the lists, and the
// header and data of a whole file.
#include <gtest/gtest.h>

#include <vector>

#include "icode/builtins.h"
#include "icode/intermediate_code.h"
#include "icode/listing.h"

namespace {
// With addresses off, the origin 0x4B shows in no line, so each expectation is bare mnemonic and
// operand text.
std::string listed(const std::vector<uint8_t>& code) {
    return list_code(code.data(), code.size(), 0x4B, false);
}

// Each operand kind is checked here: in SUB a global, a local-indirect and a global-indirect slot.
// The last case checks that consecutive instructions each get their own line.
TEST(Listing, OperandKinds) {
    EXPECT_EQ(listed({OP_MOV, 0xFD, 0xFF, 0xFB, 0xFF, 0x05, 0x00, 0x02, 0x00}),
              "MOV num, #5, L2\n");
    EXPECT_EQ(listed({OP_SUB, 0xFE, 0xFF, 0x04, 0x00, 0xF7, 0xFF, 0x06, 0x00, 0xFE, 0xFF, 0xF7,
                      0xFF, 0x08, 0x00}),
              "SUB G4, [L6], G[L8]\n");
    EXPECT_EQ(listed({OP_PRINT, 0x06, 0x00, 0xFC, 0xFF, 0xFA, 0xFF, 0x01, 0x80, 0x00, 0xFF, 0xFF}),
              "PRINT len 6; str K@4080\n");
    EXPECT_EQ(listed({OP_JMP, 0x00, 0x54, 0x00, OP_END, OP_ENDPROG}), "JMP @0054\nEND\nENDPROG\n");
}

// STRLEN's result follows an arrow, and SYSPRTSTRG's third argument shows its type word ahead of
// the slot.
TEST(Listing, BuiltinsShowTheirNamesArgumentsAndResult) {
    EXPECT_EQ(listed({OP_BUILTIN, BI_STRLEN, 0x00, 0x00, 0x20, 0x00}),
              "BUILTIN STRLEN L0 -> L32\n");
    EXPECT_EQ(listed({OP_BUILTIN, BI_SYSPRTSTRG, 0xFB, 0xFF, 0x01, 0x00, 0xFB, 0xFF, 0x02, 0x00,
                      0xFD, 0xFF, 0x04, 0x00}),
              "BUILTIN SYSPRTSTRG #1, #2, num L4\n");
}

// Three zero bytes fold into one line, and 0xEE, being no opcode, lists as a lone byte. A MOV cut
// after one byte of its type word still lists its form, with zero values and the cut-short mark.
TEST(Listing, ZerosAndStrayBytes) {
    EXPECT_EQ(listed({0x00, 0x00, 0x00, OP_CLS, 0xEE}), "(3 zero bytes)\nCLS\nbyte EE\n");
    EXPECT_EQ(listed({OP_MOV, 0xFD}), "MOV type?0000, L0, L0 (cut short)\n");
}

// The header is zero except for the name and the global size, so maker is empty and the data count
// is zero. The code starts at 004B. The PRINT's constant at 0059 ends the code, the length field
// ends the data at 005B, and the last two zero bytes read as a picture count of 0.
TEST(Listing, WholeFile) {
    std::vector<uint8_t> file(BSC_HEADER_SIZE + 5, 0);
    file[BSC_NAME] = 'p';
    file[BSC_GLOBAL_SIZE] = 4;
    // PRINT of the constant at 0x59, END, ENDPROG; the constant "x"; no pictures.
    std::vector<uint8_t> code = {OP_PRINT, 0x06, 0x00, 0xFC,   0xFF,       0xFA, 0xFF, 0x00, 0x59,
                                 0x00,     0xFF, 0xFF, OP_END, OP_ENDPROG, 'x',  0x00, 0x00, 0x00};
    file.insert(file.end(), code.begin(), code.end());
    // A length of 21 puts the end of the constants at 005B, just past "x" and its terminator.
    uint32_t length = 0x5B - BSC_MAIN_DATA;
    file[BSC_LENGTH] = uint8_t(length);
    EXPECT_EQ(list_bsc(file.data(), file.size()), "name     p\n"
                                                  "maker    \n"
                                                  "globals  4 bytes\n"
                                                  "length   21 bytes (to 005B)\n"
                                                  "data     0 items @0000\n"
                                                  "code\n"
                                                  "004B  PRINT len 6; str K@0059\n"
                                                  "0057  END\n"
                                                  "0058  ENDPROG\n"
                                                  "0059  data 78 00\n"
                                                  "005B  pictures 0\n");
}
} // namespace
