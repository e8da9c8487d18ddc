// The device machine's instruction set, written once: the thirteen operations
// with their opcode group (the high four bits of the opcode), length in bytes,
// layout, options and mnemonics. The machine's Op enum, its instruction lengths
// and its dispatch, the assembler's table and the disassembler are made from it.
//
// Layouts: Short (the opcode alone), One (opcode, operand field), Conditional
// (opcode, mode byte, operand field), Two (opcode, mode byte, two operand fields).
// Options: 't' the low four bits of the opcode are a data type (a suffix .u32,
// .i32, ...), 'a' the operand may be `all` (all registers, mode 15).
// Mnemonics: blank-separated; when there are several, a mnemonic's place is the
// condition (Conditional: the low three bits of the opcode) or the arithmetic
// operation (Two: the high four bits of the mode byte).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#define ZQ_OPERATIONS(X)                                                                           \
    X(Nop, 0x0, 1, Short, "", "nop")                                                               \
    X(Move, 0x1, 10, Two, "t", "mov")                                                              \
    X(Push, 0x2, 5, One, "a", "push")                                                              \
    X(Pop, 0x3, 5, One, "a", "pop")                                                                \
    X(ServiceA, 0x4, 10, Two, "", "sva")                                                           \
    X(ServiceB, 0x5, 10, Two, "", "svb")                                                           \
    X(Jump, 0x6, 5, One, "", "jmp")                                                                \
    X(JumpIf, 0x7, 6, Conditional, "", "jnv jeq jlt jle jgt jge jne jany")                         \
    X(Call, 0x8, 5, One, "", "call")                                                               \
    X(Return, 0x9, 1, Short, "", "ret")                                                            \
    X(Compare, 0xA, 10, Two, "t", "cmp")                                                           \
    X(Arith, 0xB, 10, Two, "t", "add sub mul div rem")                                             \
    X(Exit, 0xF, 1, Short, "", "exit")

// Operation groups: the high four bits of the opcode. 0xC-0xE are none.
enum Operation : uint8_t {
#define ZQ_OPERATION_ENUM(name, group, size, layout, options, mnemonics) Op##name = group,
    ZQ_OPERATIONS(ZQ_OPERATION_ENUM)
#undef ZQ_OPERATION_ENUM
};

enum class InstructionLayout : uint8_t { None, Short, One, Conditional, Two };

// The length each layout gives an instruction.
constexpr uint32_t layout_size(InstructionLayout layout) {
    switch (layout) {
    case InstructionLayout::Short:
        return 1;
    case InstructionLayout::One:
        return 5;
    case InstructionLayout::Conditional:
        return 6;
    case InstructionLayout::Two:
        return 10;
    default:
        return 0;
    }
}

struct OperationInfo {
    const char* name = nullptr; // the Op name without "Op"; null for no operation
    uint32_t size = 0;
    InstructionLayout layout = InstructionLayout::None;
    bool typed = false;
    bool all = false;
    std::string_view mnemonics;
};

// Indexed by opcode group.
constexpr std::array<OperationInfo, 16> make_operation_table() {
    std::array<OperationInfo, 16> table{};
#define ZQ_OPERATION_ROW(name, group, size, layout, options, mnemonics)                            \
    table[group] = {#name,                                                                         \
                    size,                                                                          \
                    InstructionLayout::layout,                                                     \
                    std::string_view(options).find('t') != std::string_view::npos,                 \
                    std::string_view(options).find('a') != std::string_view::npos,                 \
                    mnemonics};
    ZQ_OPERATIONS(ZQ_OPERATION_ROW)
#undef ZQ_OPERATION_ROW
    return table;
}
inline constexpr std::array<OperationInfo, 16> g_operations = make_operation_table();

constexpr const OperationInfo& operation_info(uint8_t opcode) {
    return g_operations[opcode >> 4];
}

// The n-th mnemonic of an operation (its condition or arithmetic operation), or
// an empty view when there is none.
constexpr std::string_view nth_mnemonic(const OperationInfo& info, uint32_t n) {
    std::string_view rest = info.mnemonics;
    for (;;) {
        size_t blank = rest.find(' ');
        if (n == 0) return rest.substr(0, blank);
        if (blank == std::string_view::npos) return {};
        rest.remove_prefix(blank + 1);
        --n;
    }
}

constexpr uint32_t mnemonic_count(const OperationInfo& info) {
    uint32_t n = 0;
    while (!nth_mnemonic(info, n).empty())
        ++n;
    return n;
}

// Every row's length is its layout's, a list of several mnemonics goes with a
// layout that has room for their number, and the groups with no operation are
// exactly 0xC-0xE.
constexpr bool operations_are_consistent() {
    for (uint32_t group = 0; group < 16; ++group) {
        const OperationInfo& info = g_operations[group];
        if ((info.name == nullptr) != (group >= 0xC && group <= 0xE)) return false;
        if (!info.name) continue;
        if (info.size != layout_size(info.layout)) return false;
        uint32_t count = mnemonic_count(info);
        if (count == 0) return false;
        if (count > 1 && !(info.layout == InstructionLayout::Conditional && count == 8) &&
            !(info.layout == InstructionLayout::Two && count <= 16))
            return false;
        if (info.all && info.layout != InstructionLayout::One) return false;
    }
    return true;
}
static_assert(operations_are_consistent());

// Addressing modes of an operand field.
enum OperandMode { ModeRegister = 0, ModeIndirect = 1, ModeImmediate = 2, ModeDirect = 3 };
constexpr uint32_t kModeAllRegisters = 15; // push and pop only

// Data types: the low four bits of a typed operation's opcode.
enum DataType { TypeU32 = 0, TypeU16 = 1, TypeU8 = 2, TypeF32 = 3, TypeI32 = 4 };
// The suffixes of the types that have one; any type code is .t0 ... .t15.
inline constexpr std::string_view g_typeNames[] = {"u32", "u16", "u8", "f32", "i32"};
