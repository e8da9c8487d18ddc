/*
 * Converts a decoded bitmap into a device picture: a 12-byte header, then the frames one after
 * another. Each frame is either rows of little-endian RGB565 or packed 2-bit grey. frame_layout
 * decides how the bitmap is cut. convert_picture walks the frames left to right, then top to
 * bottom, and reads each frame's pixels straight out of the whole bitmap. A magenta top-left pixel
 * makes the picture transparent; for grey, that puts a mask plane before the grey plane of every
 * frame.
 */
#include "tessel/picture_convert.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

FrameLayout frame_layout(int width, int height, int tile_height, int tile_width) {
    FrameLayout layout{width, height, 1, 1};
    if (tile_width > 0 && tile_height > 0) {
        layout.width = tile_width;
        layout.height = tile_height;
        // Integer division drops partial frames: width 100 with tile 32 gives per_row 3 and loses
        // 4 columns. A tile wider or taller than the picture gives count 0, and then no frames at
        // all.
        layout.per_row = width / tile_width;
        layout.count = layout.per_row * (height / tile_height);
    }
    return layout;
}

namespace {
// The 2-bit values of one plane: h rows of ceil(w / 4) bytes, leftmost pixel
// in the high bits.
void set_grey_bits(uint8_t* plane, size_t row_bytes, int x, int y, int value) {
    // Example: x = 5 lands in byte 1 with shift 6 - 2 * 1 = 4, so it fills bits 5..4. Bits are
    // OR-ed in, so the plane must start zeroed.
    plane[size_t(y) * row_bytes + size_t(x) / 4] |= uint8_t(value << (6 - 2 * (x & 3)));
}
} // namespace

size_t convert_picture(const DecodedBitmap& bitmap, std::vector<uint8_t>& out, int tile_height,
                       int tile_width, int format) {
    if (format != PIC_GREY4 && format != PIC_RGB565) return 0;
    const int W = bitmap.width, H = bitmap.height;
    if (W <= 0 || H <= 0 || bitmap.pixels.size() != size_t(W) * size_t(H)) return 0;
    const FrameLayout frames = frame_layout(W, H, tile_height, tile_width);
    if (frames.width > 0xFFFF || frames.height > 0xFFFF || frames.count > 0xFFFF) return 0;
    // Transparency is judged by the top-left pixel of the whole bitmap, not by each frame's own
    // pixel.
    const bool transparent = bitmap.pixels[0] == kMagenta;

    const size_t w = size_t(frames.width), h = size_t(frames.height);
    // Grey rows round up to whole bytes: a width of 10 needs 3 bytes.
    const size_t row_bytes = format == PIC_GREY4 ? (w + 3) / 4 : 2 * w;
    // RGB565 keeps one plane even when transparent; magenta is simply stored as 0xF81F.
    const size_t planes = format == PIC_GREY4 && transparent ? 2 : 1;
    const size_t frame_bytes = row_bytes * h * planes;
    const size_t data_size = frame_bytes * size_t(frames.count);
    // An odd grey picture gets a filler byte, so that every picture size is even.
    const size_t size = kPictureHeader + data_size + (data_size & 1);
    // The returned size must fit in 32 bits.
    if (size > UINT32_MAX) return 0;
    // out only grows and never shrinks, so bytes past size may still hold an earlier picture; only
    // the first size bytes belong to this one.
    if (out.size() < std::max(size, kWorkBufferSize)) out.resize(std::max(size, kWorkBufferSize));

    uint8_t* p = out.data();
    put_le16(p, uint16_t(frames.width));
    put_le16(p + 2, uint16_t(frames.height));
    p[4] = 0;
    p[5] = transparent ? 1 : 0;
    put_le16(p + 6, uint16_t(frames.count));
    put_le32(p + 8, 0);
    // Zeroes the frames and the filler byte, since set_grey_bits only ORs bits in.
    std::memset(p + kPictureHeader, 0, size - kPictureHeader);

    for (int k = 0; k < frames.count; ++k) {
        uint8_t* frame = p + kPictureHeader + frame_bytes * size_t(k);
        // Example: with per_row 3, frame k = 4 starts one frame width in and one frame height
        // down.
        const int left = (k % frames.per_row) * frames.width;
        const int top = (k / frames.per_row) * frames.height;
        for (int y = 0; y < frames.height; ++y) {
            const uint32_t* source = &bitmap.pixels[size_t(top + y) * size_t(W) + size_t(left)];
            if (format == PIC_RGB565) {
                uint8_t* row = frame + row_bytes * size_t(y);
                for (int x = 0; x < frames.width; ++x) {
                    uint32_t c = source[x];
                    uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                    // Keeps the top 5, 6 and 5 bits: 0xFF8040 becomes 31 << 11 | 32 << 5 | 8 =
                    // 0xFC08.
                    put_le16(row + 2 * x, uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
                }
            } else if (transparent) {
                // The mask plane comes first in each frame and holds 3 at magenta pixels; the grey
                // plane stays 0 there.
                uint8_t* mask = frame;
                uint8_t* grey = frame + row_bytes * h;
                for (int x = 0; x < frames.width; ++x) {
                    if (source[x] == kMagenta)
                        set_grey_bits(mask, row_bytes, x, y, 3);
                    else
                        set_grey_bits(grey, row_bytes, x, y, grey_level(source[x]));
                }
            } else {
                for (int x = 0; x < frames.width; ++x)
                    set_grey_bits(frame, row_bytes, x, y, grey_level(source[x]));
            }
        }
    }
    return size;
}
