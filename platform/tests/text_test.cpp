/*
 * Checks that trim strips spaces, tabs, carriage returns and newlines from both ends.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

TEST(Text, TrimTakesWhiteSpaceFromBothEnds) {
    EXPECT_EQ(trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim("x"), "x");
}
