// Intermediate code read back instruction by instruction, its operands by the
// opcode list's form: the one reading of a .bsc image, for the disassembler and
// the device code generator alike. Nothing is read outside the bytes given; a
// malformed instruction is decoded as far as it goes and says what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class OperandForm : uint8_t {
    none,
    local,           // value: the frame offset
    global,          // value: the offset in the global area
    local_indirect,  // value: the frame slot that holds the offset
    global_indirect, // value: the frame slot that holds the offset
    immediate,       // value: the number
    image,           // address: the constant's offset in the image
    marker,          // value: a marker word where no operand may start
};

struct CodeOperand {
    OperandForm form = OperandForm::none;
    uint16_t value = 0;
    uint32_t address = 0;
};

// An item of a PRINT, XPRINT, INPUT or READ list.
struct ListItem {
    uint16_t type_word = 0;
    bool string = false; // as the interpreter takes the type word
    CodeOperand operand;
};

enum class DecodeFault : uint8_t {
    none,
    not_an_opcode,  // the byte at pos is no instruction
    bad_operand,    // a marker word where an operand starts
    bad_routine,    // BUILTIN's routine number is outside the list
    bad_index_form, // INDEX's form is not 1 to 8
};

struct Instruction {
    uint32_t pos = 0; // of the opcode byte
    uint32_t end = 0; // behind the last byte read
    uint8_t op = 0;
    DecodeFault fault = DecodeFault::none;
    bool cut_short = false; // the bytes ended inside the instruction; the rest reads as zeros

    uint16_t type_word = 0; // the type word of the forms that have one
    bool string = false;    // as the interpreter takes it
    // In stream order; BUILTIN: the arguments, then the result.
    std::vector<CodeOperand> operands;
    std::vector<ListItem> items;   // PRINT, XPRINT, INPUT, READ
    std::vector<uint32_t> targets; // code addresses, as image offsets
    // FRAME: callee size, caller size, DATA count; RESTORE: DATA count; INDEX:
    // dimension, base; ON ... GOSUB: the count of targets; PRINT, XPRINT: the length.
    uint16_t words[3] = {0, 0, 0};
    uint8_t form = 0; // INDEX's form, BUILTIN's routine
    // BUILTIN, one per argument operand: its type word ('a' arguments only) and
    // whether it is a string.
    std::vector<uint16_t> arg_types;
    std::vector<bool> string_args;

    bool sound() const { return fault == DecodeFault::none && !cut_short; }
};

// Whether a type word announces a string, as the interpreter takes it: INPUT
// and RESULT take any word but the string word for a number; every other
// instruction takes any word but the number word for a string.
bool announces_string(uint8_t op, uint16_t type_word);

// Decodes the instruction at bytes[pos], reading no further than bytes[size - 1].
Instruction decode_instruction(const uint8_t* bytes, size_t size, size_t pos);

// What is wrong with an instruction that is not sound, one line of text.
std::string decode_fault_text(const Instruction& in);
