/*
 * Checks the LCD frame helpers on their own: ParseScreenRecord accepts a 32-byte screen record
 * only when every field agrees and otherwise leaves the geometry as it was; MouseLParam and
 * TypedBytes turn view coordinates and text into the values the Sim window takes; LcdFrame reads a
 * shared pixel block that is created after it first looked for one.
 */
#include "companions/lcd/lcd_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Width, height, bits per pixel and byte size as native int32 words, zero-padded to 32 bytes.
std::vector<uint8_t> Record(int32_t w, int32_t h, int32_t bpp, int32_t size) {
    std::vector<uint8_t> data(32, 0);
    const int32_t words[4] = {w, h, bpp, size};
    std::memcpy(data.data(), words, sizeof words);
    return data;
}

TEST(LcdFrameTest, OnlyWellFormedScreenRecordsChangeTheGeometry) {
    struct Case {
        uint32_t tag;
        std::vector<uint8_t> data;
        bool ok;
    } cases[] = {
        {1, Record(160, 96, 32, 160 * 96 * 4), true},
        {2, Record(160, 96, 32, 160 * 96 * 4), false},   // another tag
        {1, Record(160, 96, 16, 160 * 96 * 2), false},   // not 32 bits
        {1, Record(160, 96, 32, 1 << 30), false},        // size does not match
        {1, Record(0, 96, 32, 0), false},                // no pixels
        {1, Record(-160, -96, 32, 160 * 96 * 4), false}, // negative
        {1, Record(100000, 100000, 32, -1), false},      // huge
        {1, std::vector<uint8_t>(16, 0), false},         // short
        {1, std::vector<uint8_t>(33, 0), false},         // long
    };
    for (const Case& c : cases) {
        // Starting at 1x1 shows that a refused record leaves the geometry untouched.
        LcdGeometry g{1, 1};
        EXPECT_EQ(ParseScreenRecord(c.tag, c.data, g), c.ok);
        if (c.ok)
            EXPECT_EQ(g.Width * g.Height, 160 * 96);
        else
            EXPECT_EQ(g.Width, 1);
    }
}

TEST(LcdFrameTest, MouseAndTextBecomeWhatTheSimWindowExpects) {
    LcdGeometry g{320, 240};
    // At zoom 2, view point (21, 41) is LCD point (10, 20), packed as y*65536+x; the next two
    // lines show clamping to 0..width-1 and 0..height-1.
    EXPECT_EQ(MouseLParam(21, 41, 2, g), 20u * 65536 + 10);
    EXPECT_EQ(MouseLParam(-5, 10000, 1, g), 239u * 65536);
    EXPECT_EQ(MouseLParam(5000, 3, 4, g), 319u);
    // 'a' stays one byte and 中 becomes the GB2312 pair 0xD6 0xD0.
    EXPECT_EQ(TypedBytes("a中"), (std::vector<uint8_t>{'a', 0xD6, 0xD0}));
    EXPECT_EQ(TypedBytes("\xF0\x9F\x98\x80x"), (std::vector<uint8_t>{'x'})); // no GB2312 for it
}

TEST(LcdFrameTest, TakesTheSharedFrameAsOpaquePixels) {
    setenv("QUILLO_NAMESPACE", ("lcd-frame-" + std::to_string(getpid())).c_str(), 1);
    LcdFrame frame;
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(frame.Open({2, 2}));
    EXPECT_FALSE(frame.Take(pixels)); // no block yet
    SharedMemory block;
    ASSERT_TRUE(block.create("共享内存", 16));
    // Bytes 4 to 7 hold pixel 1 as blue, green, red, then a zero byte; it still reads back with
    // alpha 0xFF.
    block.data()[4] = 0x11;          // pixel 1: blue
    block.data()[6] = 0x33;          // red
    EXPECT_TRUE(frame.Take(pixels)); // opened late
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[1], 0xFF330011u);
    // A 4x4 frame needs 64 bytes, but the block has only 16.
    EXPECT_FALSE(frame.Open({4, 4})); // the block is too small for it
    unsetenv("QUILLO_NAMESPACE");
}

} // namespace
