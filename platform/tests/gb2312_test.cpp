/*
 * Converts between GB2312 and UTF-8 both ways: a round trip, strict failures, and lossy
 * substitution.
 */
#include "platform/gb2312.h"

#include <gtest/gtest.h>

TEST(Gb2312, ConvertsBothWays) {
    const std::string gb = "\xB1\xE0\xD2\xEB\xB3\xC9\xB9\xA6!"; // 编译成功!
    std::string utf8, back;
    ASSERT_TRUE(gb2312_to_utf8(gb, utf8));
    EXPECT_EQ(utf8, "编译成功!");
    ASSERT_TRUE(utf8_to_gb2312(utf8, back));
    EXPECT_EQ(back, gb);
}

TEST(Gb2312, InvalidInputFailsOrIsReplaced) {
    std::string out = "stale";
    EXPECT_FALSE(gb2312_to_utf8("ab\xB1", out)); // cut-off double-byte character
    // A failed conversion empties the output rather than leaving its old contents.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(utf8_to_gb2312("\xF0\x9F\x98\x80", out)); // no GB2312 form
    // The lossy form puts the UTF-8 replacement character in place of the invalid byte and goes
    // on.
    EXPECT_EQ(gb2312_to_utf8_lossy("a\xFF"
                                   "b"),
              "a\xEF\xBF\xBD"
              "b");
}
