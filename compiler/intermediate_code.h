// The intermediate-code encoding shared by the compiler and the interpreter:
// instruction bytes, operand markers, code pages and the .bsc header layout.
#pragma once

#include <cstdint>

enum Opcode : uint8_t {
    OP_CASEEQ = 0x03,
    OP_CLS = 0x05,
    OP_DEC = 0x08,
    OP_DOUNTIL = 0x0D,
    OP_DOWHILE = 0x0E,
    OP_ELSEIF = 0x10,
    OP_END = 0x11,
    OP_RETPROC = 0x12,
    OP_ENDSELECT = 0x14,
    OP_FORTEST = 0x1B,
    OP_CALL = 0x1D,
    OP_JMP = 0x1E,
    OP_IF = 0x1F,
    OP_INC = 0x20,
    OP_INPUT = 0x21,
    OP_LOOPUNTIL = 0x24,
    OP_LOOPWHILE = 0x25,
    OP_ADDTO = 0x26,
    OP_ONGOSUB = 0x27,
    OP_PRINT = 0x28,
    OP_READ = 0x2A,
    OP_RETURN = 0x2C,
    OP_SELECT = 0x2D,
    OP_STOP = 0x30,
    OP_WHILE = 0x36,
    OP_BAND = 0x37,
    OP_MUL = 0x38,
    OP_ADD = 0x39,
    OP_POS = 0x3A,
    OP_SUB = 0x3B,
    OP_NEG = 0x3C,
    OP_DIV = 0x3D,
    OP_SHL = 0x3E,
    OP_LE = 0x3F,
    OP_NE = 0x40,
    OP_LT = 0x41,
    OP_EQ = 0x42,
    OP_SHR = 0x43,
    OP_GE = 0x44,
    OP_GT = 0x45,
    OP_IDIV = 0x46,
    OP_BOR = 0x47,
    OP_AND = 0x4A,
    OP_EQV = 0x4B,
    OP_IMP = 0x4C,
    OP_MOD = 0x4D,
    OP_NOT = 0x4E,
    OP_OR = 0x4F,
    OP_XOR = 0x50,
    OP_MOV = 0x51,
    OP_BUILTIN = 0x52,
    OP_ARG = 0x53,
    OP_RESULT = 0x57,
    OP_INDEX = 0x58,
    OP_FRAME = 0x59,
    OP_LDCONST = 0x5A,
    OP_XPRINT = 0x5B,
    OP_ENDPROG = 0x5C,
    OP_PAUSE = 0x5D,
    OP_RESTORE = 0x5E,
};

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
constexpr uint32_t BSC_NAME = 0x02;
constexpr uint32_t BSC_MAKER = 0x22;
constexpr uint32_t BSC_GLOBAL_SIZE = 0x40;
constexpr uint32_t BSC_LENGTH = 0x42;
constexpr uint32_t BSC_MAIN_DATA = 0x46;
constexpr uint32_t BSC_HEADER_SIZE = 70;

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
