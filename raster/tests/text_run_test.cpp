#include "raster/text_run.h"

#include <gtest/gtest.h>

namespace {

// A 2 x 2 glyph with one ink pixel at its top left, in a 3-pixel cell.
GlyphMask Dot() {
    GlyphMask g;
    g.left = 1;
    g.top = 1;
    g.width = 2;
    g.height = 2;
    g.advance = 3;
    g.bits = {1, 0, 0, 0};
    return g;
}

TEST(TextRunTest, OpaqueRunsPaintTheirCellsAndTransparentOnesOnlyInk) {
    GlyphMask dot = Dot();
    const GlyphMask* run[] = {&dot, nullptr, &dot};
    PixelBuffer screen(8, 4, 0x111111);
    TextColours colours{0x0000FF, 0x00FF00, BackgroundMode::Opaque};
    EXPECT_EQ(draw_text_run(screen, 1, 0, 3, run, colours), 6);
    EXPECT_EQ(screen.get(0, 0), 0x111111u);          // before the run
    EXPECT_EQ(screen.get(1, 0), pixel_of(0x00FF00)); // cell background
    EXPECT_EQ(screen.get(2, 1), pixel_of(0x0000FF)); // ink: red as a pixel
    EXPECT_EQ(screen.get(2, 1), 0xFF0000u);
    EXPECT_EQ(screen.get(5, 1), 0xFF0000u);
    EXPECT_EQ(screen.get(6, 2), pixel_of(0x00FF00));
    EXPECT_EQ(screen.get(7, 0), 0x111111u); // after the run
    EXPECT_EQ(screen.get(1, 3), 0x111111u); // below the cells

    PixelBuffer clear(8, 4, 0x111111);
    colours.mode = BackgroundMode::Transparent;
    draw_text_run(clear, 1, 0, 3, run, colours);
    EXPECT_EQ(clear.get(1, 0), 0x111111u);
    EXPECT_EQ(clear.get(2, 1), 0xFF0000u);
}

TEST(TextRunTest, RunsOffEveryEdgeAreCut) {
    GlyphMask dot = Dot();
    const GlyphMask* run[] = {&dot};
    PixelBuffer screen(2, 2, 0);
    TextColours colours{0xFFFFFF, 0x000000, BackgroundMode::Opaque};
    for (auto [x, y] : {std::pair{-2, -2}, {1, 1}, {-100, 0}, {100, 100}, {0, -1}})
        draw_text_run(screen, x, y, 3, run, colours);
    EXPECT_EQ(screen.get(1, 0), 0xFFFFFFu); // the dot of the run at (0, -1)
    GlyphMask broken = Dot();
    broken.bits.clear(); // a mask without its bits draws no ink
    const GlyphMask* bad[] = {&broken};
    PixelBuffer other(4, 4, 0);
    draw_text_run(other, 0, 0, 3, bad, {0xFFFFFF, 0, BackgroundMode::Transparent});
    EXPECT_EQ(other.get(1, 1), 0u);
}

} // namespace
