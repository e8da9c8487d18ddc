// The device machine: eight 32-bit registers and one flat byte memory holding
// code, data and stack. Device programs are outside input, so every access the
// machine makes is checked against its own memory; a fault halts the machine.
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

// The location of an operand of `width` bytes (1, 2 or 4): a register's bytes, or
// machine memory (an immediate is the field itself, inside the instruction).
// nullptr, with the machine's fault set, when it lies outside.
uint8_t* ResolveOperand(uint32_t mode, uint8_t* field, uint32_t width);

// Reset, then run until the halt flag is set; then the end message.
void RunMachine();
// Back to the state right after loading.
void ResetMachine();
// Runs at most `limit` instructions from the current state, without a reset;
// returns how many ran. Stops early when the machine halts.
uint64_t StepMachine(uint64_t limit);

// Halts the machine with a fault at the instruction at `offset` and writes the
// fault line to the console.
void RaiseMachineFault(MachineFault fault, uint32_t offset, uint32_t detail = 0);
const char* MachineFaultText(MachineFault fault);
