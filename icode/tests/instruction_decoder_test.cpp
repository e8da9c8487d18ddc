// The one reading of intermediate code: what a type word means to each
// instruction, and malformed instructions, which are decoded as far as they go
// without a read past their bytes.
#include <gtest/gtest.h>

#include <vector>

#include "icode/builtins.h"
#include "icode/instruction_decoder.h"
#include "icode/intermediate_code.h"

namespace {
Instruction decoded(const std::vector<uint8_t>& code) {
    return decode_instruction(code.data(), code.size(), 0);
}

// The interpreter takes a word that is neither type word as a string, except in
// INPUT and RESULT, where it is a number.
TEST(InstructionDecoder, TypeWordsAsTheInterpreterTakesThem) {
    struct Case {
        uint8_t op;
        uint16_t word;
        bool string;
    } cases[] = {
        {OP_PRINT, MARK_NUMBER, false}, {OP_PRINT, MARK_STRING, true},
        {OP_PRINT, MARK_GLOBAL, true},  {OP_XPRINT, 0x0002, true},
        {OP_READ, MARK_NUMBER, false},  {OP_READ, 0x1234, true},
        {OP_INPUT, MARK_STRING, true},  {OP_INPUT, MARK_GLOBAL, false},
        {OP_INPUT, 0x1234, false},      {OP_MOV, 0x0000, true},
        {OP_RESULT, 0x0000, false},     {OP_RESULT, MARK_STRING, true},
        {OP_LDCONST, MARK_IMAGE, true}, {OP_EQ, MARK_NUMBER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << opcode_info(c.op).name << " " << std::hex << c.word);
        std::vector<uint8_t> code{c.op};
        std::string_view form = opcode_info(c.op).form;
        if (form == "P") code.insert(code.end(), {0x06, 0x00});
        code.insert(code.end(), {uint8_t(c.word), uint8_t(c.word >> 8)});
        code.insert(code.end(), 40, 0x02); // operands enough for any form
        if (form == "P" || form == "I") {
            code.resize(form == "P" ? 7 : 5);
            code.insert(code.end(), {0xFF, 0xFF});
        }
        Instruction in = decoded(code);
        EXPECT_TRUE(in.sound()) << decode_fault_text(in);
        if (form == "P" || form == "I") {
            ASSERT_EQ(in.items.size(), 1u);
            EXPECT_EQ(in.items[0].type_word, c.word);
            EXPECT_EQ(in.items[0].string, c.string);
            EXPECT_EQ(in.end, code.size());
        } else {
            EXPECT_EQ(in.type_word, c.word);
            EXPECT_EQ(in.string, c.string);
        }
    }
}

TEST(InstructionDecoder, BuiltinArgumentsAndTheirTypes) {
    Instruction in = decoded({OP_BUILTIN, BI_SYSPRTSTRG, 0xFB, 0xFF, 0x01, 0x00, 0xFE, 0xFF, 0x02,
                              0x00, 0xFC, 0xFF, 0xFA, 0xFF, 0x00, 0x60, 0x00});
    ASSERT_TRUE(in.sound());
    ASSERT_EQ(in.operands.size(), 3u);
    EXPECT_EQ(in.operands[0].form, OperandForm::immediate);
    EXPECT_EQ(in.operands[1].form, OperandForm::global);
    EXPECT_EQ(in.operands[2].form, OperandForm::image);
    EXPECT_EQ(in.operands[2].address, 0x60u);
    EXPECT_EQ(in.string_args, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(in.arg_types[2], MARK_STRING);
    EXPECT_EQ(in.end, 17u);
}

// Every prefix of a well-formed stream is cut short and ends at its size; the
// bytes are copied to a vector of exactly that size, so that a read past them
// shows in the sanitizer tree.
TEST(InstructionDecoder, EveryPrefixIsCutShortWithinItsBytes) {
    const std::vector<std::vector<uint8_t>> streams = {
        {OP_PRINT, 0x0A, 0x00, 0xFD, 0xFF, 0xFE, 0xFF, 0xF7, 0xFF, 0x02, 0x00, 0xFF, 0xFF},
        {OP_ONGOSUB, 0xFB, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x00, 0x60, 0x00, 0x00, 0x70, 0x01},
        {OP_INDEX, 0x02, 0x04, 0x00, 0x03, 0x00, 0xFA, 0xFF, 0x00, 0x60, 0x00, 0x10, 0x00},
        {OP_FRAME, 0x04, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x90, 0x00},
        {OP_BUILTIN, BI_PUTPCT, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x60, 0x00},
        {OP_LDCONST, 0xFC, 0xFF, 0x00, 0x60, 0x00, 0xFB, 0xFF, 0x01, 0x00, 0x08, 0x00},
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(opcode_info(stream[0]).name);
        ASSERT_TRUE(decoded(stream).sound());
        for (size_t size = 1; size < stream.size(); ++size) {
            std::vector<uint8_t> prefix(stream.begin(), stream.begin() + long(size));
            Instruction in = decoded(prefix);
            EXPECT_TRUE(in.cut_short) << size;
            EXPECT_EQ(in.end, size);
            EXPECT_FALSE(decode_fault_text(in).empty());
        }
    }
}

TEST(InstructionDecoder, MalformedInstructionsSayWhy) {
    struct Case {
        std::vector<uint8_t> code;
        DecodeFault fault;
        const char* text;
    } cases[] = {
        {{0xEE}, DecodeFault::not_an_opcode, "unknown intermediate instruction at 0x0"},
        {{OP_BUILTIN, 32, 0x00, 0x00},
         DecodeFault::bad_routine,
         "unknown built-in routine 32 at 0x0"},
        {{OP_BUILTIN, 0}, DecodeFault::bad_routine, "unknown built-in routine 0 at 0x0"},
        {{OP_INDEX, 9, 0x02, 0x00}, DecodeFault::bad_index_form, "unknown array form 9 at 0x0"},
        {{OP_INC, 0xFF, 0xFF},
         DecodeFault::bad_operand,
         "a marker word where an operand should be in the instruction at 0x0"},
    };
    for (const Case& c : cases) {
        Instruction in = decoded(c.code);
        EXPECT_EQ(in.fault, c.fault);
        EXPECT_FALSE(in.cut_short);
        EXPECT_EQ(decode_fault_text(in), c.text);
    }
}
} // namespace
