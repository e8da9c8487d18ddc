/*
 * Copies or combines rectangles of pixels between buffers, and draws pictures with transparency
 * through a mask. blit clips the source rectangle and shifts the destination by the same amount,
 * so source and destination pixels stay paired. It then walks the rows in an order that reads
 * every source row before it is overwritten, even when both rectangles lie in one buffer.
 * cut_transparency_mask prepares the picture and the mask, and draw_masked applies them with AND,
 * then OR.
 */
#include "raster/blit.h"

#include <algorithm>
#include <cstring>

void blit(PixelBuffer& target, int x, int y, const PixelBuffer& source, PixelRect from,
          RasterOp op) {
    // Cut the source rectangle to the source, then the destination to the target,
    // moving both together.
    int64_t sl = from.left, st = from.top, sr = from.right, sb = from.bottom;
    int64_t dx = x, dy = y;
    // Raising lo to the limit moves dest by the same amount. For example, from.left = -3 with x =
    // 10 gives sl = 0 and dx = 13.
    auto cut = [](int64_t& lo, int64_t& hi, int64_t& dest, int64_t limit_lo, int64_t limit_hi) {
        if (lo < limit_lo) {
            dest += limit_lo - lo;
            lo = limit_lo;
        }
        hi = std::min(hi, limit_hi);
    };
    cut(sl, sr, dx, 0, source.width());
    cut(st, sb, dy, 0, source.height());
    // A destination left of the target drops source columns instead. For example, dx = -4 gives sl
    // += 4 and dx = 0.
    if (dx < 0) {
        sl -= dx;
        dx = 0;
    }
    if (dy < 0) {
        st -= dy;
        dy = 0;
    }
    // The room left in the target from dx caps the right and bottom edges.
    sr = std::min(sr, sl + (target.width() - dx));
    sb = std::min(sb, st + (target.height() - dy));
    // An empty or inverted from, or a destination wholly outside the target, copies nothing.
    if (sr <= sl || sb <= st) return;
    const size_t w = size_t(sr - sl);
    const int rows = int(sb - st);

    // Copying within one buffer: rows downwards run bottom-up, memmove within a row.
    const bool same = &target == &source;
    // When rows move down within one buffer, going top-down would overwrite source rows before
    // they are read.
    const bool upwards = same && dy > st;
    for (int k = 0; k < rows; ++k) {
        const int i = upwards ? rows - 1 - k : k;
        const uint32_t* s = source.row(int(st) + i) + sl;
        uint32_t* d = target.row(int(dy) + i) + dx;
        switch (op) {
        case RasterOp::source_copy:
            std::memmove(d, s, w * sizeof(uint32_t));
            break;
        case RasterOp::source_and:
            // When d starts inside the same row's source span, a left-to-right loop would read
            // pixels it has already changed, so the loop runs right to left.
            if (same && d > s && d < s + w) {
                for (size_t c = w; c-- > 0;)
                    d[c] &= s[c];
            } else {
                for (size_t c = 0; c < w; ++c)
                    d[c] &= s[c];
            }
            break;
        case RasterOp::source_or:
            if (same && d > s && d < s + w) {
                for (size_t c = w; c-- > 0;)
                    d[c] |= s[c];
            } else {
                for (size_t c = 0; c < w; ++c)
                    d[c] |= s[c];
            }
            break;
        }
    }
}

PixelBuffer cut_transparency_mask(PixelBuffer& picture, uint32_t key_pixel) {
    // The mask starts black, so only key pixels become white.
    PixelBuffer mask(picture.width(), picture.height(), 0);
    for (int y = 0; y < picture.height(); ++y) {
        uint32_t* p = picture.row(y);
        uint32_t* m = mask.row(y);
        for (int x = 0; x < picture.width(); ++x)
            if (p[x] == key_pixel) {
                p[x] = 0;
                m[x] = 0x00FFFFFF;
            }
    }
    return mask;
}

void draw_masked(PixelBuffer& target, int x, int y, const PixelBuffer& picture,
                 const PixelBuffer& mask, PixelRect from) {
    // The AND goes first: it clears the target where the picture shows and keeps it under
    // transparent pixels. In the other order, the AND would erase the picture.
    blit(target, x, y, mask, from, RasterOp::source_and);
    blit(target, x, y, picture, from, RasterOp::source_or);
}
