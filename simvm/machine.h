// The device machine: eight 32-bit registers and one flat byte memory holding
// code, data and stack. Device programs are outside input, so every access the
// machine makes is checked against its own memory; a fault halts the machine.
// machine_loop.h runs it.
#pragma once

#include "machine_code/instruction_set.h"
#include "platform/crt_random.h"

#include <bit>
#include <cstdint>

// Registers double as 4-byte little-endian operand locations.
static_assert(std::endian::native == std::endian::little, "registers are little-endian bytes");

// One entry of the dynamic string table; a program names entry n as -n.
struct StringEntry {
    int32_t InUse;
    int32_t Capacity;
    uint8_t* Buffer; // zero-terminated, from the memory block manager; may be absent
};

// Where the data-area services read the program's constants: offsets in
// machine memory, all zero until the program sets the area.
struct DataArea {
    uint32_t Start;
    uint32_t Cursor;
    int32_t Size;
};

enum class MachineFault : uint8_t {
    None,
    Memory,   // an operand outside machine memory
    Stack,    // a push or pop outside machine memory
    Register, // a register number above 7
    Counter,  // an instruction (or part of one) outside machine memory
    Opcode,   // opcodes 0xC0-0xEF
    Division, // integer division or remainder by zero
};

struct MachineRecord {
    uint8_t* Memory = nullptr;
    uint32_t MemorySize = 0;
    uint32_t Halt = 0;
    StringEntry* Strings = nullptr;
    int32_t StringCapacity = 0;
    DataArea Data = {};
    uint32_t R[8] = {};
    uint32_t InitialR[8] = {};
    // The C runtime's generator: one per process, so a reset keeps its state.
    CrtRandom Random;
    MachineFault Fault = MachineFault::None;
    uint32_t FaultOffset = 0;
};

extern MachineRecord Machine;

enum Register { RegPc = 0, RegFlags = 1, RegSp = 2 };

// The operations (OpNop ... OpExit), their lengths, the addressing modes and the
// data types come from the instruction-set list.

// The arithmetic operations in the order of their mnemonics in the list.
enum ArithOp { ArithAdd = 0, ArithSub = 1, ArithMul = 2, ArithDiv = 3, ArithRem = 4 };
static_assert(nth_mnemonic(g_operations[OpArith], ArithAdd) == "add" &&
              nth_mnemonic(g_operations[OpArith], ArithRem) == "rem" &&
              mnemonic_count(g_operations[OpArith]) == ArithRem + 1);
enum CompareResult { CompareEqual = 1, CompareLess = 2, CompareGreater = 4 };
