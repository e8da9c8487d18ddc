// A small writer of Windows bitmap files for tests and benchmarks: any header
// kind, bit depth and compression, with the pixel bits given as values or as
// ready-made (possibly compressed) bytes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/byte_order.h"

struct BmpLayout {
    BmpLayout(uint32_t header = 40, int bpp = 24, uint32_t compression = 0, bool top_down = false,
              std::vector<uint32_t> palette = {}, std::vector<uint32_t> masks = {})
        : header(header), bpp(bpp), compression(compression), top_down(top_down),
          palette(std::move(palette)), masks(std::move(masks)) {}

    uint32_t header;               // 12 core, 40 info, 52 V2, 56 V3, 108 V4, 124 V5
    int bpp;                       // 1, 2, 4, 8, 16, 24 or 32
    uint32_t compression;          // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
    bool top_down;                 // rows stored top row first
    std::vector<uint32_t> palette; // 0x00RRGGBB; a core header gets it padded to full size
    std::vector<uint32_t> masks;   // red, green, blue[, alpha] for bit fields
};

inline void put_size(std::vector<uint8_t>& file, int32_t width, int32_t height) {
    put_le32(file.data() + 18, uint32_t(width));
    put_le32(file.data() + 22, uint32_t(height));
}

// The file with the given pixel bytes placed right after the colour table.
inline std::vector<uint8_t> write_bmp_bits(const BmpLayout& layout, int width, int height,
                                           const std::vector<uint8_t>& bits) {
    const bool core = layout.header == 12;
    std::vector<uint32_t> palette = layout.palette;
    if (core && layout.bpp <= 8) palette.resize(size_t(1) << layout.bpp, 0);
    const bool fields = layout.compression == 3 || layout.compression == 6;
    const size_t mask_bytes =
        layout.header == 40 && fields ? (layout.compression == 6 ? 16 : 12) : 0;
    const size_t entry = core ? 3 : 4;
    const size_t bits_at = 14 + layout.header + mask_bytes + palette.size() * entry;

    std::vector<uint8_t> f(bits_at, 0);
    f[0] = 'B';
    f[1] = 'M';
    put_le32(&f[2], uint32_t(bits_at + bits.size()));
    put_le32(&f[10], uint32_t(bits_at));
    uint8_t* h = &f[14];
    put_le32(h, layout.header);
    int32_t rows = layout.top_down ? -height : height;
    if (core) {
        put_le16(h + 4, uint16_t(width));
        put_le16(h + 6, uint16_t(rows));
        put_le16(h + 8, 1);
        put_le16(h + 10, uint16_t(layout.bpp));
    } else {
        put_le32(h + 4, uint32_t(width));
        put_le32(h + 8, uint32_t(rows));
        put_le16(h + 12, 1);
        put_le16(h + 14, uint16_t(layout.bpp));
        put_le32(h + 16, layout.compression);
        put_le32(h + 20, uint32_t(bits.size()));
        put_le32(h + 32, uint32_t(palette.size()));
        uint8_t* masks = h + 40;
        for (size_t i = 0; i < layout.masks.size() && 40 + 4 * i + 4 <= layout.header + mask_bytes;
             ++i)
            put_le32(masks + 4 * i, layout.masks[i]);
    }
    uint8_t* p = &f[14 + layout.header + mask_bytes];
    for (uint32_t c : palette) {
        p[0] = uint8_t(c);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c >> 16);
        p += entry;
    }
    f.insert(f.end(), bits.begin(), bits.end());
    return f;
}

// Uncompressed rows from one value a pixel, top row first: a palette index, a
// raw 16- or 32-bit pixel, or 0x00RRGGBB for 24 bits.
inline std::vector<uint8_t> write_bmp(const BmpLayout& layout, int width, int height,
                                      const std::vector<uint32_t>& values) {
    const size_t stride = (size_t(width) * size_t(layout.bpp) + 31) / 32 * 4;
    std::vector<uint8_t> bits(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &bits[stride * size_t(layout.top_down ? y : height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            uint32_t v = values[size_t(y) * size_t(width) + size_t(x)];
            switch (layout.bpp) {
            case 16:
                put_le16(row + 2 * x, uint16_t(v));
                break;
            case 24:
                row[3 * x] = uint8_t(v);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v >> 16);
                break;
            case 32:
                put_le32(row + 4 * x, v);
                break;
            default: {
                int per_byte = 8 / layout.bpp;
                int shift = 8 - layout.bpp * (x % per_byte + 1);
                row[x / per_byte] |= uint8_t(v << shift);
            }
            }
        }
    }
    return write_bmp_bits(layout, width, height, bits);
}
