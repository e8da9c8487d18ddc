/*
 * Draws a run of glyph masks left to right into a pixel buffer and returns the run's width. It
 * first sums the advances to get that width. When the mode is opaque it paints the background
 * rectangle for the whole run. It then copies each mask's ink pixels, clipped to the buffer, in
 * the text colour.
 */
#include "raster/text_run.h"

#include <algorithm>

int draw_text_run(PixelBuffer& buffer, int x, int y, int cell_height,
                  std::span<const GlyphMask* const> glyphs, const TextColours& colours) {
    int width = 0;
    // Null glyphs add no width, and the pen does not move for them further down either.
    for (const GlyphMask* glyph : glyphs)
        if (glyph) width += glyph->advance;
    if (colours.mode == BackgroundMode::Opaque)
        buffer.fill({x, y, x + width, y + cell_height}, pixel_of(colours.background));
    const uint32_t ink = pixel_of(colours.text);
    int pen = x;
    for (const GlyphMask* glyph : glyphs) {
        if (!glyph) continue;
        // The pen at 1 and a mask with left 1 and top 1 put the first ink pixel at (2, y + 1).
        const int gx = pen + glyph->left, gy = y + glyph->top;
        // Only the rows and columns that lie inside the buffer are visited.
        const int row0 = std::max(0, -gy), row1 = std::min(glyph->height, buffer.height() - gy);
        const int col0 = std::max(0, -gx), col1 = std::min(glyph->width, buffer.width() - gx);
        // Ink is drawn only when the bits hold at least width * height bytes, with a negative
        // height counted as zero. The pen still advances past a mask that fails this check, so its
        // cell stays empty.
        if (glyph->bits.size() >= size_t(glyph->width) * size_t(std::max(glyph->height, 0))) {
            for (int r = row0; r < row1; ++r) {
                const uint8_t* bits = glyph->bits.data() + size_t(r) * size_t(glyph->width);
                uint32_t* out = buffer.row(gy + r) + gx;
                for (int c = col0; c < col1; ++c)
                    if (bits[c]) out[c] = ink;
            }
        }
        pen += glyph->advance;
    }
    return width;
}
