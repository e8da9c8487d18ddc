// A picture in memory: the device screen, an off-screen surface or a decoded
// picture. 32 bits a pixel, bytes B, G, R, 0 (0x00RRGGBB as a number), rows top
// to bottom: the layout the LCD companion's shared frame wants, so a frame is one
// copy. Colours arrive as colour references (0x00BBGGRR, red in the low byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using ColourRef = uint32_t;

constexpr uint32_t pixel_of(ColourRef colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr ColourRef colour_of(uint32_t pixel) { return pixel_of(pixel); }

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
};

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, uint32_t pixel = 0) { resize(width, height, pixel); }

    // Negative or absurd sizes give an empty buffer rather than a huge allocation.
    void resize(int width, int height, uint32_t pixel = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t* row(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }

    // Reads and writes outside the buffer do nothing (a read gives 0).
    uint32_t get(int x, int y) const { return contains(x, y) ? row(y)[x] : 0; }
    void set(int x, int y, uint32_t pixel) {
        if (contains(x, y)) row(y)[x] = pixel;
    }
    // Fills the part of the rectangle that lies inside the buffer.
    void fill(PixelRect rect, uint32_t pixel);

    static constexpr int max_side = 16384;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The rectangle cut to the buffer; empty (right <= left or bottom <= top) when outside.
PixelRect clip_to(const PixelBuffer& buffer, PixelRect rect);
