#include "halden/device/fonts.h"
#include "halden/device/screen_primitives.h"
#include "halden/device/testing/screen_text.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Made-up fonts whose glyphs tell their codes: every row of the 8 x 16 glyph c is
// the byte c; every row of 16 x 16 glyph n is the byte n, then n >> 8 with bit 7 set.
std::vector<uint8_t> font8_file(size_t glyphs) {
    std::vector<uint8_t> bytes;
    for (size_t c = 0; c < glyphs; ++c)
        bytes.insert(bytes.end(), 16, uint8_t(c));
    return bytes;
}

std::vector<uint8_t> font16_file(size_t glyphs) {
    std::vector<uint8_t> bytes;
    for (size_t n = 0; n < glyphs; ++n)
        for (int r = 0; r < 16; ++r) {
            bytes.push_back(uint8_t(n));
            bytes.push_back(uint8_t(n >> 8 | 0x80));
        }
    return bytes;
}

std::string bits(uint8_t byte) {
    std::string row;
    for (int k = 7; k >= 0; --k)
        row += (byte >> k & 1) ? '#' : '.';
    return row;
}

std::string glyph8(uint8_t code) {
    std::string text;
    for (int r = 0; r < 16; ++r)
        text += bits(code) + '\n';
    return text;
}

std::string glyph16(int number) {
    std::string text;
    for (int r = 0; r < 16; ++r)
        text += bits(uint8_t(number)) + bits(uint8_t(number >> 8 | 0x80)) + '\n';
    return text;
}

// An empty cell w pixels wide.
std::string blank(int w) {
    std::string text;
    for (int r = 0; r < 16; ++r)
        text += std::string(size_t(w), '.') + '\n';
    return text;
}

int ink_of(const std::string& text) {
    int ink = 0;
    for (unsigned char c : text)
        ink += std::popcount(c) * 16;
    return ink;
}

// Two leads of double-byte glyphs: 0x81 and 0x82 have glyphs, 0x83 lies past the end.
class ScreenChars : public ::testing::Test {
protected:
    void SetUp() override { load(font8_file(256), font16_file(2 * 190)); }
    void TearDown() override { free_fonts(); }
    void load(const std::vector<uint8_t>& font8, const std::vector<uint8_t>& font16) {
        ASSERT_TRUE(write_whole_file(dir.file("halden.dll"), font8.data(), font8.size()));
        ASSERT_TRUE(write_whole_file(dir.file("emudict.dll"), font16.data(), font16.size()));
        load_fonts(dir.path());
        ASSERT_NE(g_font8, nullptr);
        ASSERT_NE(g_font16, nullptr);
    }
    std::string cell8(int x, int y) { return screen_area(t.screen, x, y, 8, 16); }
    std::string cell16(int x, int y) { return screen_area(t.screen, x, y, 16, 16); }

    TempDir dir;
    TestScreen t;
};

} // namespace

TEST_F(ScreenChars, GlyphsPaintTheirWholeCell) {
    scr_fill_box(0, 0, 40, 20);
    scr_char8(0, 0, 'A');
    EXPECT_EQ(cell8(0, 0), glyph8('A'));
    scr_char8(0, 0, ' '); // a space over a letter erases the letter
    EXPECT_EQ(cell8(0, 0), glyph8(' '));

    const std::pair<uint16_t, int> doubles[] = {
        {0x8140, 0}, {0x817E, 62}, {0x8180, 63}, {0x81FE, 189}, {0x8240, 190}};
    for (auto [code, number] : doubles) {
        scr_char16(8, 0, code);
        EXPECT_EQ(cell16(8, 0), glyph16(number)) << std::hex << code;
    }
}

TEST_F(ScreenChars, CodesWithoutAGlyphDrawABlankCell) {
    // Outside the layout, or (0x8340) past the end of the file; a code below 0x100 is
    // what a single-byte value handed to the double-byte primitive becomes.
    for (uint16_t code : {0x8130, 0x817F, 0x81FF, 0x8041, 0xFF41, 0x00C8, 0x8340}) {
        scr_fill_box(0, 0, 20, 20);
        scr_char16(0, 0, code);
        EXPECT_EQ(cell16(0, 0), blank(16)) << std::hex << code;
    }

    load(font8_file(0x50), font16_file(2 * 190)); // ends before 'Z'
    scr_fill_box(0, 0, 20, 20);
    scr_char8(0, 0, 'A');
    scr_char8(8, 0, 'Z');
    EXPECT_EQ(cell8(0, 0), glyph8('A'));
    EXPECT_EQ(cell8(8, 0), blank(8));

    free_fonts();
    scr_fill_box(0, 0, 20, 20);
    scr_char8(0, 0, 'A');
    scr_char16(8, 0, 0x8141);
    EXPECT_EQ(screen_area(t.screen, 0, 0, 24, 16), blank(24));
}

TEST_F(ScreenChars, TextWrapsAfterTwentyColumnsToTheStartingX) {
    scr_text(0, 0, "ABCDEFGHIJKLMNOPQRSU"); // the 20th column reaches column 159
    EXPECT_EQ(cell8(152, 0), glyph8('U'));
    EXPECT_TRUE(t.screen.IsInk(159, 0));
    EXPECT_EQ(ink_count(t.screen), ink_of("ABCDEFGHIJKLMNOPQRSU"));

    t.screen.Clear();
    scr_text(4, 0, "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(cell8(4, 0), glyph8('A'));
    EXPECT_EQ(cell8(4, 16), glyph8('U'));
    EXPECT_EQ(screen_area(t.screen, 0, 16, 4, 16), screen_area(t.screen, 0, 40, 4, 16));

    // A double-byte character that would start in column 19 moves down whole.
    t.screen.Clear();
    scr_text(0, 0, "ABCDEFGHIJKLMNOPQRS\x81\x41Z");
    EXPECT_EQ(cell8(144, 0), glyph8('S'));
    EXPECT_EQ(cell8(152, 0), blank(8));
    EXPECT_EQ(cell16(0, 16), glyph16(1));
    EXPECT_EQ(cell8(16, 16), glyph8('Z'));

    t.screen.Clear();
    scr_text(0, 0, "ABCDEFGHIJKLMNOPQR\x81\x42"); // in column 18 it still fits
    const std::string second = glyph16(2);
    EXPECT_EQ(cell16(144, 0), second);
    EXPECT_EQ(ink_count(t.screen),
              ink_of("ABCDEFGHIJKLMNOPQR") + int(std::count(second.begin(), second.end(), '#')));
}

TEST_F(ScreenChars, LineFeedsStartANewLineAndCarriageReturnsDrawNothing) {
    scr_text(8, 0, "A\r\nB\rC");
    EXPECT_EQ(cell8(8, 0), glyph8('A'));
    EXPECT_EQ(cell8(8, 16), glyph8('B'));
    EXPECT_EQ(cell8(16, 16), glyph8('C'));
    EXPECT_EQ(ink_count(t.screen), ink_of("ABC"));

    // Lines do not scroll: y wraps at 256 and the text comes back at the top.
    t.screen.Clear();
    scr_text(0, 240, "A\nB");
    EXPECT_EQ(cell8(0, 0), glyph8('B'));
    EXPECT_EQ(ink_count(t.screen), ink_of("B"));
}

TEST_F(ScreenChars, TextEndsAtItsZeroOrItsLastByte) {
    std::vector<char> lone_lead = {'A', '\x81'}; // no zero and no trail byte behind
    scr_text(0, 0, std::string_view(lone_lead.data(), lone_lead.size()));
    scr_text(0, 16, "A\x81");
    scr_text(0, 32, std::string_view("A\0B", 3));
    scr_text(0, 48, static_cast<const char*>(nullptr));
    EXPECT_EQ(ink_count(t.screen), 3 * ink_of("A"));
    EXPECT_EQ(cell8(8, 0), blank(8));
}

TEST_F(ScreenChars, CellsWrapAroundColumn255) {
    scr_char8(252, 0, 0x0F); // columns 252..255 fall off, 256..259 are 0..3
    EXPECT_EQ(screen_area(t.screen, 0, 0, 5, 2), picture({"####.", "####."}));
    EXPECT_EQ(ink_count(t.screen), 4 * 16);
}
