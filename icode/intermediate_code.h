// The intermediate-code encoding shared by the compiler and the interpreter:
// instruction bytes, operand markers, code pages and the .bsc header layout.
#pragma once

#include <array>
#include <cstdint>

// The one list of opcodes: name, byte, reserve (the room the compiler keeps for
// the instruction in its code page) and operand form, one character an operand:
//   v a value or address operand (a word, and behind a marker word its rest)
//   t a type word (MARK_NUMBER or MARK_STRING)   w a word   j a code address
//   P a print list (its length word, then type and value items up to MARK_END_LIST)
//   I an input or READ list (type and address items up to MARK_END_LIST)
//   G ON's selector, the count of targets and the targets
//   X INDEX's form byte and the operands the form names
//   B a built-in routine's number, its arguments and its result
// The enum, the reserve table and the name table below are made from it; so are
// the interpreter's handler table and the disassembler.
#define QUILLO_OPCODES(X)                                                                          \
    X(CASEEQ, 0x03, 7, "v")                                                                        \
    X(CLS, 0x05, 1, "")                                                                            \
    X(DEC, 0x08, 7, "v")                                                                           \
    X(DOUNTIL, 0x0D, 7, "v")                                                                       \
    X(DOWHILE, 0x0E, 7, "v")                                                                       \
    X(ELSEIF, 0x10, 7, "v")                                                                        \
    X(END, 0x11, 1, "")                                                                            \
    X(RETPROC, 0x12, 4, "")                                                                        \
    X(ENDSELECT, 0x14, 1, "")                                                                      \
    X(FORTEST, 0x1B, 19, "vvv")                                                                    \
    X(CALL, 0x1D, 4, "j")                                                                          \
    X(JMP, 0x1E, 4, "j")                                                                           \
    X(IF, 0x1F, 7, "v")                                                                            \
    X(INC, 0x20, 7, "v")                                                                           \
    X(INPUT, 0x21, 83, "I")                                                                        \
    X(LOOPUNTIL, 0x24, 7, "v")                                                                     \
    X(LOOPWHILE, 0x25, 7, "v")                                                                     \
    X(ADDTO, 0x26, 9, "vv")                                                                        \
    X(ONGOSUB, 0x27, 39, "G")                                                                      \
    X(PRINT, 0x28, 85, "P")                                                                        \
    X(READ, 0x2A, 83, "I")                                                                         \
    X(RETURN, 0x2C, 1, "")                                                                         \
    X(SELECT, 0x2D, 7, "v")                                                                        \
    X(STOP, 0x30, 0, "")                                                                           \
    X(WHILE, 0x36, 7, "v")                                                                         \
    X(BAND, 0x37, 19, "vvv")                                                                       \
    X(MUL, 0x38, 19, "vvv")                                                                        \
    X(ADD, 0x39, 21, "tvvv")                                                                       \
    X(POS, 0x3A, 13, "vv")                                                                         \
    X(SUB, 0x3B, 19, "vvv")                                                                        \
    X(NEG, 0x3C, 13, "vv")                                                                         \
    X(DIV, 0x3D, 19, "vvv")                                                                        \
    X(SHL, 0x3E, 19, "vvv")                                                                        \
    X(LE, 0x3F, 21, "tvvv")                                                                        \
    X(NE, 0x40, 21, "tvvv")                                                                        \
    X(LT, 0x41, 21, "tvvv")                                                                        \
    X(EQ, 0x42, 21, "tvvv")                                                                        \
    X(SHR, 0x43, 19, "vvv")                                                                        \
    X(GE, 0x44, 21, "tvvv")                                                                        \
    X(GT, 0x45, 21, "tvvv")                                                                        \
    X(IDIV, 0x46, 19, "vvv")                                                                       \
    X(BOR, 0x47, 19, "vvv")                                                                        \
    X(AND, 0x4A, 19, "vvv")                                                                        \
    X(EQV, 0x4B, 19, "vvv")                                                                        \
    X(IMP, 0x4C, 19, "vvv")                                                                        \
    X(MOD, 0x4D, 19, "vvv")                                                                        \
    X(NOT, 0x4E, 13, "vv")                                                                         \
    X(OR, 0x4F, 19, "vvv")                                                                         \
    X(XOR, 0x50, 19, "vvv")                                                                        \
    X(MOV, 0x51, 15, "tvv")                                                                        \
    X(BUILTIN, 0x52, 28, "B")                                                                      \
    X(ARG, 0x53, 15, "tvv")                                                                        \
    X(RESULT, 0x57, 15, "tvv")                                                                     \
    X(INDEX, 0x58, 18, "X")                                                                        \
    X(FRAME, 0x59, 10, "wwwj")                                                                     \
    X(LDCONST, 0x5A, 18, "tjvv")                                                                   \
    X(XPRINT, 0x5B, 95, "P")                                                                       \
    X(ENDPROG, 0x5C, 1, "")                                                                        \
    X(PAUSE, 0x5D, 1, "")                                                                          \
    X(RESTORE, 0x5E, 1, "wj")

enum Opcode : uint8_t {
#define QUILLO_OPCODE_ENUM(name, byte, reserve, form) OP_##name = byte,
    QUILLO_OPCODES(QUILLO_OPCODE_ENUM)
#undef QUILLO_OPCODE_ENUM
};

struct OpcodeInfo {
    const char* name; // null for a byte that is no opcode
    uint8_t reserve;
    const char* form;
};

constexpr std::array<OpcodeInfo, 256> make_opcode_table() {
    std::array<OpcodeInfo, 256> table{};
#define QUILLO_OPCODE_ROW(name, byte, reserve, form) table[byte] = {#name, reserve, form};
    QUILLO_OPCODES(QUILLO_OPCODE_ROW)
#undef QUILLO_OPCODE_ROW
    return table;
}
inline constexpr std::array<OpcodeInfo, 256> g_opcodes = make_opcode_table();

constexpr const OpcodeInfo& opcode_info(uint8_t byte) {
    return g_opcodes[byte];
}
// The room an instruction needs in its page; 0 for STOP and for bytes that are
// no opcode.
constexpr int opcode_reserve(uint8_t byte) {
    return g_opcodes[byte].reserve;
}

// Marker words of the operand stream.
constexpr uint16_t MARK_END_LIST = 0xFFFF;
constexpr uint16_t MARK_GLOBAL = 0xFFFE;
constexpr uint16_t MARK_NUMBER = 0xFFFD; // type word: numeric operands follow
constexpr uint16_t MARK_STRING = 0xFFFC; // type word: string operands follow
constexpr uint16_t MARK_IMMEDIATE = 0xFFFB;
constexpr uint16_t MARK_IMAGE = 0xFFFA;
constexpr uint16_t MARK_INDIRECT = 0xFFF7;

constexpr uint32_t CODE_PAGE_SIZE = 0x4000;
constexpr uint32_t CODE_BUFFER_SIZE = 0x200000;
constexpr uint32_t DATA_BUFFER_SIZE = 409600;

// .bsc header: 64 fixed bytes, the global area size, the code length, then the
// main program's DATA-pointer record; the first instruction follows at 0x4B.
constexpr uint32_t BSC_TAG = 0x00;   // a byte of BSC_TAG_VALUE; the interpreter does not read it
constexpr uint32_t BSC_NAME = 0x02;  // the program's name, GB2312, NUL-terminated
constexpr uint32_t BSC_MAKER = 0x22; // "KOV LTD."
constexpr uint32_t BSC_TAG2 = 0x3E;  // a second byte of BSC_TAG_VALUE
constexpr uint8_t BSC_TAG_VALUE = 16;
constexpr uint32_t BSC_GLOBAL_SIZE = 0x40;
constexpr uint32_t BSC_LENGTH = 0x42;
constexpr uint32_t BSC_MAIN_DATA = 0x46;
constexpr uint32_t BSC_HEADER_SIZE = 70;
// The main program's DATA record: item count (word) and code address (3 bytes).
constexpr uint32_t BSC_MAIN_DATA_SIZE = 5;
constexpr uint32_t BSC_CODE_START = BSC_HEADER_SIZE + BSC_MAIN_DATA_SIZE; // 0x4B
static_assert(BSC_MAIN_DATA == BSC_HEADER_SIZE && BSC_CODE_START == 0x4B);

// Sizes of the two value types.
constexpr uint16_t NUMBER_SIZE = 2;
constexpr uint16_t STRING_SIZE = 32;
constexpr int MAX_STRING_TEXT = 31;

constexpr uint16_t type_word(int type) {
    return type == 1 ? MARK_STRING : MARK_NUMBER;
}
constexpr uint16_t value_size(int type) {
    return type == 1 ? STRING_SIZE : NUMBER_SIZE;
}
