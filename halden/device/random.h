// Random numbers for running programs: the C runtime's generator, so that a seed
// gives the same sequence on every machine.
#pragma once

#include <cstdint>

// Seeds the generator with the low 16 bits of seed and keeps the low 16 bits of
// modulus for rnd_next.
void rnd_seed(uint32_t seed, uint32_t modulus);
// The generator's next value (0..32767) modulo the kept modulus; a modulus of 0,
// the state before the first seeding too, leaves the value as it is.
uint16_t rnd_next();
// The generator and the modulus as before the first seeding.
void rnd_reset();
