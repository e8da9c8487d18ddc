// Windows bitmap files (".bmp", and the pictures inside resource libraries)
// decoded into 32-bit pixels. One decoder for the whole suite: simvm's picture
// services and Tessel's library and conversion code both read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedBitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;       // as the file stores its pixels: 1, 2, 4, 8, 16, 24 or 32
    std::vector<uint32_t> pixels; // width * height, top row first; 0x00RRGGBB, so that the
                                  // bytes in memory are B, G, R, 0 as in the screen buffers
};

// What a caller is willing to hold: a picture beyond either limit is refused
// from its header, before any pixel is allocated.
struct BitmapLimits {
    int64_t max_side = INT32_MAX;
    uint64_t max_pixels = UINT64_MAX;
};

// Decodes a whole bitmap file held in memory. On failure returns false and says
// why in reason; never reads outside data and never allocates more than the file
// can justify or the limits allow.
bool decode_bitmap(const uint8_t* data, size_t size, DecodedBitmap& out, std::string& reason,
                   const BitmapLimits& limits = {});
