// One picture in a device's pixel format, cut into frames by its tile size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/bitmap_decoder.h"

// Picture format codes.
constexpr int PIC_GREY4 = 2;   // four grey levels, 2 bits a pixel
constexpr int PIC_RGB565 = 16; // 16-bit colour

// The work buffer every conversion starts with; a larger picture grows it.
constexpr size_t kWorkBufferSize = 1048576;
// Bytes before the frames.
constexpr size_t kPictureHeader = 12;

struct FrameLayout {
    int width = 0; // of one frame
    int height = 0;
    int per_row = 1; // frames side by side
    int count = 1;
};

// Frames of tile_width x tile_height when both are positive, the parts that do
// not fill a whole frame dropped; otherwise one frame, the whole picture.
FrameLayout frame_layout(int width, int height, int tile_height, int tile_width);

// The grey level 0 (black) to 3 (white) of a 0x00RRGGBB pixel.
inline int grey_level(uint32_t pixel) {
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return ((114 * r + 587 * g + 229 * b) / 1000) >> 6;
}
constexpr uint32_t kMagenta = 0xFF00FF;

// Converts into out (grown to kWorkBufferSize or more) and gives the picture's
// size in bytes: 0 for an unknown format, or a picture whose sizes or frame
// count do not fit the header's 16-bit fields.
size_t convert_picture(const DecodedBitmap& bitmap, std::vector<uint8_t>& out, int tile_height,
                       int tile_width, int format);
