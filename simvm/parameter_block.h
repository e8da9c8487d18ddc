// Parameter blocks: arrays of 32-bit little-endian words in machine memory that
// drawing services take at the offset in R7. They are copied out before use, and
// a block that does not lie wholly inside machine memory is no block at all.
#pragma once

#include "simvm/machine.h"

#include <cstdint>
#include <cstring>

template <size_t Count>
bool ReadParameterBlock(uint32_t (&words)[Count]) {
    const uint32_t at = Machine.R[7];
    if (!Machine.Memory || at > Machine.MemorySize || Machine.MemorySize - at < Count * 4)
        return false;
    std::memcpy(words, Machine.Memory + at, sizeof words);
    return true;
}

// Coordinates in blocks and registers are the low halves of their words.
inline int Low16(uint32_t word) {
    return int16_t(uint16_t(word));
}
