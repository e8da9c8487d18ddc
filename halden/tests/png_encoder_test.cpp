#include <gtest/gtest.h>

#include "byte_order.h"
#include "png_encoder.h"

namespace {
// A PNG of 2 x 1 pixels: signature, IHDR, one IDAT of stored blocks, IEND.
TEST(PngEncoder, WritesStoredBlocksWithChecksums) {
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> png = encode_png_rgb(2, 1, rgb);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(png.size(), 8u + 25 + (12 + 2 + 5 + 7 + 4) + 12);
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    EXPECT_EQ(get_be32(&png[8]), 13u);
    EXPECT_EQ(get_be32(&png[16]), 2u);
    EXPECT_EQ(get_be32(&png[20]), 1u);
    EXPECT_EQ(get_be32(&png[29]), 0x7B40E8DDu); // CRC of this IHDR
    const uint8_t idat[] = {0x78, 0x01, 0x01, 7, 0, 0xF8, 0xFF, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(std::equal(idat, idat + sizeof idat, png.begin() + 41));
    EXPECT_EQ(get_be32(&png[55]), 0x003F0016u);             // Adler-32 of the raw row
    EXPECT_EQ(get_be32(&png[png.size() - 4]), 0xAE426082u); // CRC of IEND
}
} // namespace
