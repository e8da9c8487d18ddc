/*
 * Builds an uncompressed 24-bit BMP in memory. A 14-byte file header and a 40-byte info header
 * come first, then the pixel rows from the bottom up, each padded to a multiple of four bytes. It
 * returns an empty vector for bad sizes or null pixels.
 */
#include "tessel/bmp_writer.h"

#include "platform/byte_order.h"

namespace {
constexpr uint32_t kHeaders = 14 + 40;
constexpr int kMaxSide = 32768;
} // namespace

std::vector<uint8_t> encode_bmp24(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !pixels) return {};
    // Rounds each row up to a multiple of 4; width 5 gives 15 + 3 = 18, masked to 16.
    const size_t row_bytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t pixel_bytes = row_bytes * size_t(height);
    std::vector<uint8_t> file(kHeaders + pixel_bytes, 0);
    uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    put_le32(p + 2, uint32_t(file.size()));
    put_le32(p + 10, kHeaders);
    put_le32(p + 14, 40);
    put_le32(p + 18, uint32_t(width));
    put_le32(p + 22, uint32_t(height)); // positive: rows bottom-up
    put_le16(p + 26, 1);
    put_le16(p + 28, 24);
    put_le32(p + 34, uint32_t(pixel_bytes));
    put_le32(p + 38, 2835); // 72 dots per inch
    put_le32(p + 42, 2835);
    for (int y = 0; y < height; ++y) {
        // Source row 0, the top, lands in the last row of the file.
        uint8_t* row = p + kHeaders + row_bytes * size_t(height - 1 - y);
        const uint32_t* source = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // Bytes are written blue, green, red, taken from the low, middle and high bytes of
            // 0x00RRGGBB.
            row[3 * x] = uint8_t(source[x]);
            row[3 * x + 1] = uint8_t(source[x] >> 8);
            row[3 * x + 2] = uint8_t(source[x] >> 16);
        }
    }
    return file;
}
