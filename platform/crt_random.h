// The C runtime's linear congruential generator, the same on every machine:
// state = state * 214013 + 2531011 (mod 2^32), output (state >> 16) & 0x7FFF.
#pragma once

#include <cstdint>

struct CrtRandom {
    uint32_t state = 1; // the state before the first seeding

    void seed(uint32_t s) { state = s; }
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};
