/*
 * Checks that backslash paths become slash paths, that only a leading slash counts as absolute,
 * that a join adds exactly one separator, and that the executable's folder is found.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

TEST(Paths, WindowsFormsBecomeNative) {
    EXPECT_EQ(native_path("..\\Quillo\\test.bin"), "../Quillo/test.bin");
    EXPECT_EQ(native_path("tool\\Quillo.exe"), "tool/Quillo.exe");
    EXPECT_TRUE(is_absolute_path("/home/a.bas"));
    EXPECT_FALSE(is_absolute_path("sim/Quillo"));
    EXPECT_FALSE(is_absolute_path(""));
    EXPECT_EQ(join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(join_path("/a", "b"), "/a/b");
    EXPECT_FALSE(executable_directory().empty());
}
