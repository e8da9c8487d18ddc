/*
 * Wraps one CrtRandom and the modulus applied to its values.
 */
#include "halden/device/random.h"

#include "platform/crt_random.h"

namespace {
CrtRandom g_random;
uint16_t g_rndModulus = 0;
} // namespace

void rnd_seed(uint32_t seed, uint32_t modulus) {
    g_random.seed(seed & 0xFFFF);
    g_rndModulus = uint16_t(modulus);
}

uint16_t rnd_next() {
    int value = g_random.next();
    // A modulus of 10 turns a value of 12345 into 5.
    return uint16_t(g_rndModulus ? value % g_rndModulus : value);
}

void rnd_reset() {
    g_random = CrtRandom{};
    g_rndModulus = 0;
}
