/*
 * Builds little-endian byte images of test files. BitmapFile writes a 54-byte header, then the
 * pixel rows bottom-up as blue, green, red, each row padded to four bytes. ResourceLibrary packs
 * such files behind a count, an offset table and a zeroed directory.
 */
#include "simvm/tests/bitmap_writer.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace

std::vector<uint8_t> BitmapFile(int width, int height, const std::vector<uint32_t>& pixels) {
    // Rows are rounded up to a multiple of four bytes: width 5 gives 15 bytes and a stride of 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, 54 + stride * uint32_t(height));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> ResourceLibrary(const std::vector<std::vector<uint8_t>>& bitmaps) {
    const uint32_t n = uint32_t(bitmaps.size());
    std::vector<uint8_t> out;
    Put32(out, n);
    // The first file starts after the 4-byte count and 36 bytes a picture (its 4-byte offset plus
    // 32 directory bytes); each later offset adds the previous file and its 4-byte length. Two
    // 100-byte files get offsets 76 and 180.
    uint32_t offset = 4 + 36 * n;
    for (const auto& b : bitmaps) {
        Put32(out, offset);
        offset += 4 + uint32_t(b.size());
    }
    out.resize(out.size() + 32 * n, 0);
    for (const auto& b : bitmaps) {
        Put32(out, uint32_t(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}
