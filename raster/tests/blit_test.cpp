/*
 * Checks blit, which copies a source rectangle to a target position after clipping it against both
 * buffers. It also checks cut_transparency_mask and draw_masked, which together leave the target
 * untouched wherever the picture held the key colour. Each case compares the whole 5 x 4 target,
 * as text, with the expected picture.
 */
#include <gtest/gtest.h>

#include "raster/blit.h"
#include "raster/tests/ascii_art.h"

namespace {

const std::vector<std::string> source_rows = {"#o+", "o+#", "+#o"};

TEST(Blit, CopiesTheClippedRectangle) {
    struct Case {
        const char* name;
        int x, y;
        PixelRect from;
        std::vector<std::string> picture;
    };
    // Cutting the source rectangle to the source moves the destination with it. In the case beyond
    // the source, column -1 would land at x 2, so source column 0 lands at x 3 and source row 1
    // lands at y 0.
    const Case cases[] = {
        {"inside", 1, 1, {0, 0, 3, 3}, {".....", ".#o+.", ".o+#.", ".+#o."}},
        {"part of the source", 0, 0, {1, 1, 3, 2}, {"+#...", ".....", ".....", "....."}},
        {"off the top left", -1, -2, {0, 0, 3, 3}, {"#o...", ".....", ".....", "....."}},
        {"off the bottom right", 3, 2, {0, 0, 3, 3}, {".....", ".....", "...#o", "...o+"}},
        {"source rectangle beyond the source",
         2,
         0,
         {-1, 1, 9, 9},
         {"...o+", "...+#", ".....", "....."}},
        {"empty rectangle", 0, 0, {2, 0, 1, 3}, {".....", ".....", ".....", "....."}},
        {"wholly outside", 5, 0, {0, 0, 3, 3}, {".....", ".....", ".....", "....."}},
    };
    const PixelBuffer source = buffer_of(source_rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer target(5, 4);
        blit(target, c.x, c.y, source, c.from);
        EXPECT_EQ(art_of(target), art(c.picture));
    }
}

// Within one buffer, every direction of overlap copies what was there before.
TEST(Blit, OverlappingCopiesWithinOneBuffer) {
    const PixelBuffer start = buffer_of({"#o+.#", "o+#.o", "+#o.+", "#.#.o"});
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            for (RasterOp op : {RasterOp::source_copy, RasterOp::source_and, RasterOp::source_or}) {
                SCOPED_TRACE(testing::Message() << dx << "," << dy << " op " << int(op));
                PixelBuffer same = start, other = start;
                const PixelBuffer copy = start;
                // Blitting a buffer into itself must give the same result as blitting from an
                // untouched copy. This is checked for all 25 shifts of up to two pixels and for
                // three raster ops.
                blit(same, 1 + dx, 1 + dy, same, {1, 1, 4, 3}, op);
                blit(other, 1 + dx, 1 + dy, copy, {1, 1, 4, 3}, op);
                EXPECT_EQ(art_of(same), art_of(other));
            }
}

TEST(Blit, MaskedDrawingKeepsTheTargetUnderTheKeyColour) {
    const uint32_t magenta = 0x00FF00FF;
    PixelBuffer picture(3, 2, magenta);
    // When every pixel is the key colour, the whole target is kept, and the picture's key pixels
    // are turned black.
    PixelBuffer mask = cut_transparency_mask(picture, magenta);
    PixelBuffer target = buffer_of({"o+o+", "+o+o", "o+o+"});
    const std::string before = art_of(target);
    draw_masked(target, 1, 0, picture, mask, {0, 0, 3, 2});
    EXPECT_EQ(art_of(target), before);
    EXPECT_EQ(art_of(picture), art({"...", "..."}));

    picture = PixelBuffer(3, 2, magenta);
    picture.set(0, 0, ink);
    picture.set(2, 1, 0);          // black is not transparent
    picture.set(1, 1, 0x00FFFFFE); // nor is a colour close to the key
    mask = cut_transparency_mask(picture, magenta);
    // The mask is white where the picture held the key and black where the picture is drawn.
    EXPECT_EQ(art_of(mask), art({".##", "#.."}));
    draw_masked(target, 1, 1, picture, mask, {0, 0, 3, 2});
    EXPECT_EQ(target.get(2, 2), 0x00FFFFFEu);
    // 0x00FFFFFE has no letter in the art, so it is checked on its own and then replaced by ink
    // before the whole picture is compared.
    target.set(2, 2, ink);
    EXPECT_EQ(art_of(target), art({"o+o+", "+#+o", "o+#."}));
}

} // namespace
