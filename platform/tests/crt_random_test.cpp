#include "platform/crt_random.h"

#include <gtest/gtest.h>

TEST(CrtRandom, FollowsTheRuntimeSequence) {
    CrtRandom r;
    EXPECT_EQ(r.next(), 41); // first output from the unseeded state 1
    EXPECT_EQ(r.next(), 18467);
    r.seed(1);
    EXPECT_EQ(r.next(), 41);
}
