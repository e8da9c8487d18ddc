// The execution loop over the machine record, the reset that puts the machine
// and the parts a program uses back to the state right after loading, and the
// fault line. The loop stands above the services it dispatches to.
#pragma once

#include "simvm/machine.h"

#include <cstdint>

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
