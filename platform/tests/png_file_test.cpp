/*
 * Encodes pictures as PNG and decodes them back, for both three- and four-channel pixels. Pixel
 * data that does not fit the picture's size encodes to nothing. Truncated, damaged or oversized
 * files fail to decode and give a reason.
 */
#include <gtest/gtest.h>

#include "platform/png_file.h"

namespace {
TEST(PngFile, RoundTripsRgbAndRgba) {
    for (int channels : {3, 4}) {
        PngImage image;
        image.width = 3;
        image.height = 2;
        image.channels = channels;
        // Multiplying by 37 and truncating to a byte gives varied values, so a swapped or shifted
        // channel would show in the comparison.
        for (size_t i = 0; i < 3 * 2 * size_t(channels); ++i)
            image.pixels.push_back(uint8_t(i * 37));
        std::vector<uint8_t> bytes = encode_png(image);
        ASSERT_FALSE(bytes.empty());
        PngImage back;
        std::string reason;
        ASSERT_TRUE(decode_png(bytes.data(), bytes.size(), back, &reason)) << reason;
        EXPECT_EQ(back.width, 3u);
        EXPECT_EQ(back.height, 2u);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.pixels, image.pixels);
    }
}

TEST(PngFile, RefusesInconsistentPicturesAndMalformedFiles) {
    PngImage wrong;
    wrong.width = 2;
    wrong.height = 2;
    // Five is not a multiple of four, so no channel count makes two-by-two pixels fill exactly
    // five bytes.
    wrong.pixels.resize(5);
    EXPECT_TRUE(encode_png(wrong).empty());

    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> bytes = encode_png_rgb(2, 1, rgb);
    PngImage out;
    std::string reason;
    // The file is cut at zero bytes, inside the eight-byte signature, inside the header chunk, and
    // 13 bytes before its end; every cut must fail with a non-empty reason.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), bytes.size() - 13}) {
        EXPECT_FALSE(decode_png(bytes.data(), cut, out, &reason)) << cut;
        EXPECT_FALSE(reason.empty());
    }
    std::vector<uint8_t> damaged = bytes;
    damaged[40] ^= 0xFF; // inside the compressed data: a CRC or inflate error
    EXPECT_FALSE(decode_png(damaged.data(), damaged.size(), out, &reason));
    EXPECT_FALSE(decode_png(bytes.data(), bytes.size(), out, &reason, 1)) << "size limit";
}
} // namespace
