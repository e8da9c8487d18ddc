/*
 * Sizes a pixel buffer and fills rectangles clipped to it. resize turns any out-of-range size into
 * an empty buffer, and fill clips with clip_to first.
 */
#include "raster/pixel_buffer.h"

#include <algorithm>

void PixelBuffer::resize(int width, int height, uint32_t pixel) {
    // Both sides become zero, so width_ and height_ always match the storage.
    if (width <= 0 || height <= 0 || width > max_side || height > max_side) width = height = 0;
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), pixel);
}

PixelRect clip_to(const PixelBuffer& buffer, PixelRect rect) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, buffer.width());
    rect.bottom = std::min(rect.bottom, buffer.height());
    return rect;
}

void PixelBuffer::fill(PixelRect rect, uint32_t pixel) {
    rect = clip_to(*this, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        std::fill(row(y) + rect.left, row(y) + std::max(rect.left, rect.right), pixel);
}
