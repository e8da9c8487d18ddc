/*
 * Reads and writes INI-style settings: section and key names match in any case, integers are read
 * from their leading digits, and quoted strings lose their quotes. A default applies only when the
 * key or the file is missing. Writing replaces a key in its own section and adds new sections at
 * the end, leaving other lines as they were.
 */
#include "platform/byte_file.h"
#include "platform/profile.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

namespace {
void write_text(const std::string& path, const std::string& text) {
    // ASSERT inside a void helper stops only the helper, not the test that called it.
    ASSERT_TRUE(write_whole_file(path, text.data(), text.size()));
}
} // namespace

TEST(Profile, ReadsWithWindowsRules) {
    TempDir dir;
    const std::string ini = dir.file("Sim.ini");
    // CRLF line endings, spaces around the equals sign and a leading comment line must all be
    // accepted.
    write_text(ini, "; comment\r\n[LCD]\r\nwidth = 160\r\nheight=abc\r\n"
                    "[mem]\r\nMemStack=-12x\r\nname=\"quoted\"\r\n");
    EXPECT_EQ(profile_get_int(ini, "LCD", "width", 320), 160);
    // A key that is present but holds no digits reads as 0, not as the default.
    EXPECT_EQ(profile_get_int(ini, "lcd", "HEIGHT", 240), 0); // present but not a number
    EXPECT_EQ(profile_get_int(ini, "LCD", "bitperpixel", 32), 32);
    // Parsing stops at the first character that is not a digit, so "-12x" gives -12.
    EXPECT_EQ(profile_get_int(ini, "MEM", "memstack", 7), -12);
    EXPECT_EQ(profile_get_string(ini, "MEM", "name", ""), "quoted");
    EXPECT_EQ(profile_get_int(dir.file("absent.ini"), "MEM", "memstack", 0x4000000), 0x4000000);
}

TEST(Profile, WritesKeepOtherLines) {
    TempDir dir;
    const std::string ini = dir.file("halden.ini");
    ASSERT_TRUE(profile_write_string(ini, "FilePathHistory", "SrcPathString", "/a.bas"));
    ASSERT_TRUE(profile_write_string(ini, "Other", "k", "v"));
    ASSERT_TRUE(profile_write_string(ini, "FilePathHistory", "DestPathString", "/a.bsc"));
    ASSERT_TRUE(profile_write_string(ini, "filepathhistory", "srcpathstring", "/b.bas"));
    EXPECT_EQ(profile_get_string(ini, "FilePathHistory", "SrcPathString", ""), "/b.bas");
    EXPECT_EQ(profile_get_string(ini, "FilePathHistory", "DestPathString", ""), "/a.bsc");
    EXPECT_EQ(profile_get_string(ini, "Other", "k", ""), "v");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(ini, bytes));
    // The file uses plain newlines, and the later key went into its existing section rather than
    // after [Other].
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "[FilePathHistory]\nSrcPathString=/b.bas\nDestPathString=/a.bsc\n[Other]\nk=v\n");
}
