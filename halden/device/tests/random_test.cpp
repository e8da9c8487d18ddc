/*
 * Checks that rnd_seed and rnd_next follow CrtRandom seeded with the low 16 bits of the seed, each
 * value reduced modulo the low 16 bits of the modulus.
 */
#include "halden/device/random.h"
#include "platform/crt_random.h"

#include <gtest/gtest.h>

TEST(Random, StartsFromTheKnownRuntimeValues) {
    rnd_seed(1, 10000);
    EXPECT_EQ(rnd_next(), 41);
    EXPECT_EQ(rnd_next(), 8467); // 18467 modulo 10000
}

TEST(Random, KeepsTheLow16BitsOfSeedAndModulus) {
    struct Case {
        uint32_t seed, modulus, crt_seed, kept_modulus;
    };
    // Both inputs are cut to 16 bits: seed 0x12345 becomes 0x2345, and modulus 0x10007 becomes 7.
    const Case cases[] = {
        {1, 10000, 1, 10000},
        {0x12345, 0x10007, 0x2345, 7},
        {1700000000, 10000, 1700000000 & 0xFFFF, 10000},
        {99, 0x10000, 99, 0}, // a modulus of 0 leaves the values whole
    };
    for (const Case& c : cases) {
        rnd_seed(c.seed, c.modulus);
        CrtRandom crt;
        crt.seed(c.crt_seed);
        for (int i = 0; i < 50; ++i) {
            // When the kept modulus is 0, rnd_next must return the raw value.
            int value = crt.next();
            ASSERT_EQ(rnd_next(), c.kept_modulus ? value % int(c.kept_modulus) : value)
                << c.seed << " " << c.modulus << " #" << i;
        }
    }
}
