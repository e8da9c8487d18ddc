// Text drawn from glyph masks: whatever makes the glyphs (a font engine) hands
// them over as masks, and a run is drawn here with the text colour, the
// background colour and the background mode of a drawing context.
#pragma once

#include "raster/pixel_buffer.h"

#include <cstdint>
#include <span>
#include <vector>

struct GlyphMask {
    int left = 0; // from the pen position
    int top = 0;  // from the top of the text cell
    int width = 0;
    int height = 0;
    int advance = 0;           // where the next glyph's pen position is
    std::vector<uint8_t> bits; // width * height, rows top to bottom; non-zero is ink
};

// As drawing contexts number them: transparent leaves the cells' background,
// opaque paints it.
enum class BackgroundMode : uint8_t { Transparent = 1, Opaque = 2 };

struct TextColours {
    ColourRef text = 0x000000;
    ColourRef background = 0xFFFFFF;
    BackgroundMode mode = BackgroundMode::Opaque;
};

// Draws the glyphs one after the other from (x, y), the top left of the first
// cell, in cells cell_height high; returns the width of the run. Whatever falls
// outside the buffer is cut off. A null glyph is an empty cell of no width.
int draw_text_run(PixelBuffer& buffer, int x, int y, int cell_height,
                  std::span<const GlyphMask* const> glyphs, const TextColours& colours);
