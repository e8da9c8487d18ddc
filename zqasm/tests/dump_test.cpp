// The device disassembler against the assembler: a listing written by hand,
// and every instruction it lists assembles back into the bytes it came from.
#include "machine_code/listing.h"
#include "zqasm/zqasm.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Dump, ListsASmallProgramAsWrittenByHand) {
    Assembly a;
    ASSERT_TRUE(assemble("start:  mov.u8 [r4], r5\n"
                         "        push all\n"
                         "        pop [0x20]\n"
                         "        sva r7, #15\n"
                         "        svb #1, #-1\n"
                         "        jle #start\n"
                         "        call [r3]\n"
                         "        add.f32 r7, #1.5\n"
                         "        div.i32 r6, #65536\n"
                         "        cmp.t9 r1, r2\n"
                         "        ret\n"
                         "        exit\n"
                         "        .byte 0xC5, 0x10\n",
                         a))
        << a.errors[0];
    Bytes file = program_file(a.image);
    std::string listing, error;
    ASSERT_TRUE(list_program_file(file.data(), file.size(), listing, error)) << error;
    EXPECT_EQ(listing, "image    85 bytes\n"
                       "000000  mov.u8 [r4], r5\n"
                       "00000A  push all\n"
                       "00000F  pop [0x000020]\n"
                       "000014  sva r7, #15  ; SVA_TICK_COUNT\n"
                       "00001E  svb #1, #-1  ; SVB_WRITE_STRING_LINE\n"
                       "000028  jle #0x000000\n"
                       "00002E  call [r3]\n"
                       "000033  add.f32 r7, #0x3FC00000\n"
                       "00003D  div.i32 r6, #0x10000\n"
                       "000047  cmp.t9 r1, r2\n"
                       "000051  ret\n"
                       "000052  exit\n"
                       "000053  .byte 0xC5\n"   // no operation
                       "000054  .byte 0x10\n"); // a move cut off by the end
}

TEST(Dump, RefusesAFileWithoutTheProgramHeader) {
    std::string listing, error;
    for (Bytes file : {Bytes{}, Bytes{'Z', 'Q', 'E', 0}, Bytes(20, 0)})
        EXPECT_FALSE(list_program_file(file.data(), file.size(), listing, error));
    Bytes empty = program_file({});
    ASSERT_TRUE(list_program_file(empty.data(), empty.size(), listing, error)) << error;
    EXPECT_EQ(listing, "image    0 bytes\n");
}

// Every opcode with a spread of mode bytes and fields (a one-operand
// instruction's field starts at the mode byte): what the disassembler calls an
// instruction assembles into exactly its bytes; the rest is one ".byte" of the
// opcode. Every mnemonic of the set turns up among them.
TEST(Dump, EveryListedInstructionAssemblesBackIntoItsBytes) {
    const uint8_t modeBytes[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x0B,
                                 0x0F, 0x10, 0x27, 0x32, 0x4E, 0x50};
    const Bytes fields[] = {{3, 0, 0, 0},
                            {9, 0, 0, 0},
                            {0, 0, 0, 0},
                            {0x78, 0x56, 0x34, 0x12},
                            {0xF9, 0xFF, 0xFF, 0xFF}};
    std::set<std::string> mnemonics;
    for (unsigned op = 0; op < 256; ++op)
        for (uint8_t mode : modeBytes)
            for (const Bytes& first : fields)
                for (const Bytes& second : fields) {
                    Bytes image = {uint8_t(op), mode};
                    image.insert(image.end(), first.begin(), first.end());
                    image.insert(image.end(), second.begin(), second.end());
                    uint32_t length = 0;
                    std::string text = list_instruction(image.data(), image.size(), 0, length);
                    if (text.rfind(".byte", 0) == 0) {
                        EXPECT_EQ(length, 1u) << text;
                        continue;
                    }
                    mnemonics.insert(text.substr(0, text.find_first_of(". ")));
                    Assembly a;
                    ASSERT_TRUE(assemble(text, a)) << text << ": " << a.errors[0];
                    EXPECT_EQ(a.image, Bytes(image.begin(), image.begin() + length)) << text;
                }
    EXPECT_EQ(mnemonics,
              (std::set<std::string>{"nop", "mov", "push", "pop", "sva", "svb", "jmp",  "jnv",
                                     "jeq", "jlt", "jle",  "jgt", "jge", "jne", "jany", "call",
                                     "ret", "cmp", "add",  "sub", "mul", "div", "rem",  "exit"}));
}

} // namespace
