// The back end reads intermediate code as the interpreter runs it: a list item's
// type word that is neither the number nor the string word is taken as the
// interpreter takes it, and a malformed image is refused with the reason.
#include <gtest/gtest.h>

#include <vector>

#include "icode/intermediate_code.h"
#include "quillo/device_codegen.h"

namespace {
// A .bsc image: the header, the code, and behind it one string constant "x".
std::vector<uint8_t> image(std::vector<uint8_t> code) {
    std::vector<uint8_t> bytes(BSC_CODE_START, 0);
    bytes.insert(bytes.end(), code.begin(), code.end());
    uint32_t length = uint32_t(bytes.size()) - BSC_MAIN_DATA;
    bytes[BSC_LENGTH] = uint8_t(length);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(DeviceCodegen, OddTypeWordsInListsAsTheInterpreterTakesThem) {
    // PRINT L0 with the type word 0xFFFE, READ L0 likewise, INPUT L0 likewise.
    DeviceCode code = generate_device_code(
        image({OP_PRINT, 0x06, 0x00, 0xFE, 0xFF, 0x00,   0x00,      0xFF,     0xFF,
               OP_READ,  0xFE, 0xFF, 0x00, 0x00, 0xFF,   0xFF,      OP_INPUT, 0xFE,
               0xFF,     0x00, 0x00, 0xFF, 0xFF, OP_END, OP_ENDPROG}));
    ASSERT_EQ(code.error, "");
    EXPECT_EQ(count(code.assembly, "call #rt_print_str"), 1u);
    EXPECT_EQ(count(code.assembly, "call #rt_read_str"), 1u);
    EXPECT_EQ(count(code.assembly, "call #rt_input_num"), 1u);
}

TEST(DeviceCodegen, MalformedCodeIsRefusedWithTheReason) {
    struct Case {
        std::vector<uint8_t> code;
        const char* error;
    } cases[] = {
        {{OP_CLS, 0xEE, OP_ENDPROG}, "unknown intermediate instruction at 0x4C"},
        {{OP_BUILTIN, 40, OP_ENDPROG}, "unknown built-in routine 40 at 0x4B"},
        {{OP_INC, 0xFD, 0xFF, OP_ENDPROG},
         "a marker word where an operand should be in the instruction at 0x4B"},
        {{OP_CLS, OP_JMP, 0x00}, "the intermediate instruction at 0x4C is cut short"},
        {{OP_CLS}, "the intermediate code has no end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generate_device_code(image(c.code)).error, c.error);
}
} // namespace
