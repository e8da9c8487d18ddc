#include "tessel/picture_convert.h"

#include <gtest/gtest.h>

#include "platform/byte_order.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000;

DecodedBitmap bitmap(int width, int height, uint32_t fill = WHITE) {
    DecodedBitmap made;
    made.width = width;
    made.height = height;
    made.bits_per_pixel = 24;
    made.pixels.assign(size_t(width) * size_t(height), fill);
    return made;
}

struct Converted {
    size_t size = 0;
    std::vector<uint8_t> bytes; // the picture, size bytes
    int width() const { return get_le16(&bytes[0]); }
    int height() const { return get_le16(&bytes[2]); }
    int flag() const { return bytes[5]; }
    int frames() const { return get_le16(&bytes[6]); }
    const uint8_t* data() const { return &bytes[12]; }
};

Converted convert(const DecodedBitmap& from, int tile_height, int tile_width, int format) {
    std::vector<uint8_t> out;
    Converted got;
    got.size = convert_picture(from, out, tile_height, tile_width, format);
    EXPECT_GE(out.size(), kWorkBufferSize);
    got.bytes.assign(out.begin(), out.begin() + ptrdiff_t(got.size));
    return got;
}
} // namespace

TEST(ConvertPicture, FramesAreCutRowByRowAndPartsDropped) {
    // 32 x 16, tiles 16 x 16: the left square, then the right one.
    DecodedBitmap wide = bitmap(32, 16, BLACK);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            wide.pixels[size_t(y) * 32 + size_t(x)] = WHITE;
    Converted two = convert(wide, 16, 16, PIC_GREY4);
    EXPECT_EQ(two.frames(), 2);
    EXPECT_EQ(two.width(), 16);
    EXPECT_EQ(two.height(), 16);
    ASSERT_EQ(two.size, 12u + 2 * 16 * 4);
    EXPECT_EQ(two.data()[0], 0x00);
    EXPECT_EQ(two.data()[64], 0xFF);

    // 20 x 20, tiles 8 x 8: 2 x 2 frames; the frame order follows the marks.
    DecodedBitmap square = bitmap(20, 20, BLACK);
    const int marks[][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n <= k; ++n) // frame k has k + 1 white pixels on its first row
            square.pixels[size_t(marks[k][1]) * 20 + size_t(marks[k][0] + n)] = WHITE;
    square.pixels[19] = WHITE; // in the dropped columns
    Converted four = convert(square, 8, 8, PIC_GREY4);
    EXPECT_EQ(four.frames(), 4);
    ASSERT_EQ(four.size, 12u + 4 * 8 * 2);
    const uint8_t first_bytes[] = {0xC0, 0xF0, 0xFC, 0xFF};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(four.data()[16 * k], first_bytes[k]) << k;

    // A tile larger than the picture leaves no frame; a non-positive one leaves one.
    EXPECT_EQ(convert(bitmap(4, 4), 8, 8, PIC_GREY4).frames(), 0);
    Converted whole = convert(bitmap(4, 4), -2, 2, PIC_GREY4);
    EXPECT_EQ(whole.frames(), 1);
    EXPECT_EQ(whole.width(), 4);
}

TEST(ConvertPicture, Grey4SizesRowBytesAndFiller) {
    struct Case {
        int width, height;
        size_t data_bytes, size;
    };
    const Case cases[] = {
        {5, 1, 2, 14}, {5, 3, 6, 18}, {1, 1, 1, 14}, {10, 1, 3, 16}, {4, 2, 2, 14}};
    for (const Case& c : cases) {
        Converted got = convert(bitmap(c.width, c.height), 0, 0, PIC_GREY4);
        EXPECT_EQ(got.size, c.size) << c.width << "x" << c.height;
        EXPECT_EQ(got.flag(), 0);
        EXPECT_EQ(got.frames(), 1);
        if (got.size == c.size && c.data_bytes & 1) {
            EXPECT_EQ(got.bytes[got.size - 1], 0);
        }
    }
    // A 10-pixel row of white: 3 bytes, the last 2 bits 0.
    Converted ten = convert(bitmap(10, 1), 0, 0, PIC_GREY4);
    EXPECT_EQ(ten.data()[0], 0xFF);
    EXPECT_EQ(ten.data()[1], 0xFF);
    EXPECT_EQ(ten.data()[2], 0xF0);
}

TEST(ConvertPicture, GreyLevelsUseTheDeviceWeights) {
    struct Case {
        uint32_t pixel;
        int level;
    };
    const Case cases[] = {{WHITE, 3},    {BLACK, 0},    {0xFF0000, 0}, // red: 29
                          {0x00FF00, 2}, {0x0000FF, 0},                // green: 149, blue: 58
                          {0x808080, 1}, {0xC0C0C0, 2}, {0x40FF40, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(grey_level(c.pixel), c.level) << std::hex << c.pixel;
        Converted got = convert(bitmap(1, 1, c.pixel), 0, 0, PIC_GREY4);
        EXPECT_EQ(got.data()[0], c.level << 6) << std::hex << c.pixel;
    }
}

TEST(ConvertPicture, MagentaTopLeftAddsAMaskPlaneToEveryFrame) {
    DecodedBitmap sprite = bitmap(8, 2, WHITE);
    sprite.pixels[0] = kMagenta;
    sprite.pixels[5] = kMagenta;  // frame 1, column 1
    sprite.pixels[8 + 2] = BLACK; // frame 0, row 1, column 2
    Converted got = convert(sprite, 2, 4, PIC_GREY4);
    EXPECT_EQ(got.flag(), 1);
    EXPECT_EQ(got.frames(), 2);
    ASSERT_EQ(got.size, 12u + 2 * (2 * 2 * 1)); // twice the data of the plain picture
    const uint8_t expected[] = {
        0xC0, 0x00, // frame 0 mask: the magenta corner
        0x3F, 0xF3, // frame 0 grey: 0 under the mask, black at (2, 1)
        0x30, 0x00, // frame 1 mask
        0xCF, 0xFF, // frame 1 grey
    };
    EXPECT_EQ(std::vector<uint8_t>(got.data(), got.data() + 8),
              std::vector<uint8_t>(std::begin(expected), std::end(expected)));
}

TEST(ConvertPicture, Rgb565IsLittleEndianAndKeepsMagenta) {
    DecodedBitmap picture = bitmap(3, 2, 0x123456);
    picture.pixels[0] = kMagenta;
    picture.pixels[1] = WHITE;
    Converted got = convert(picture, 0, 0, PIC_RGB565);
    EXPECT_EQ(got.flag(), 1);
    ASSERT_EQ(got.size, 12u + 2 * 3 * 2);
    EXPECT_EQ(get_le16(got.data()), 0xF81F);
    EXPECT_EQ(get_le16(got.data() + 2), 0xFFFF);
    EXPECT_EQ(get_le16(got.data() + 4), (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3));
    // Tiles cut colour pictures too.
    EXPECT_EQ(convert(bitmap(6, 2), 1, 3, PIC_RGB565).size, 12u + 2 * 3 * 4);
}

TEST(ConvertPicture, WhatTheHeaderCannotHoldIsRefused) {
    std::vector<uint8_t> out;
    EXPECT_EQ(convert_picture(bitmap(2, 2), out, 0, 0, 8), 0u);
    EXPECT_EQ(convert_picture(bitmap(0, 0), out, 0, 0, PIC_GREY4), 0u);
    // 70000 frames of 1 x 1.
    EXPECT_EQ(convert_picture(bitmap(700, 100), out, 1, 1, PIC_GREY4), 0u);
    // Larger than the 1 MiB work buffer: the buffer grows.
    size_t size = convert_picture(bitmap(1024, 600), out, 0, 0, PIC_RGB565);
    EXPECT_EQ(size, 12u + 2 * 1024 * 600);
    EXPECT_GE(out.size(), size);
}
