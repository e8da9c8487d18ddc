/*
 * Checks draw_line and draw_polyline: which pixels a line covers, how each pen style dashes, how
 * wide pens stamp their tip, and that clipping keeps the dash phase. draw_line returns the dash
 * phase after its last pixel. Passing that phase back in lets the next segment carry the pattern
 * on.
 */
#include <gtest/gtest.h>

#include "raster/line.h"
#include "raster/tests/ascii_art.h"

namespace {

Pen pen(PenStyle style = PenStyle::solid, int width = 1) {
    return Pen{style, width, ink};
}

TEST(Line, LeavesOutTheEndPointAndRoundsHalvesTowardsTheStart) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {"right", 0, 0, 3, 0, {"###...", "......", "......"}},
        {"left", 5, 2, 2, 2, {"......", "......", "...###"}},
        {"down", 1, 0, 1, 3, {".#....", ".#....", ".#...."}},
        {"shallow", 0, 0, 5, 2, {"##....", "..##..", "....#."}},
        {"steep up", 5, 2, 4, 0, {"......", ".....#", ".....#"}},
        {"diagonal", 0, 2, 3, -1, {"..#...", ".#....", "#....."}},
        {"tie forwards", 0, 0, 2, 1, {"##....", "......", "......"}},
        {"tie backwards", 2, 1, 0, 0, {"......", ".##...", "......"}},
        {"zero length", 2, 2, 2, 2, {"......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer b(6, 3);
        draw_line(b, c.x0, c.y0, c.x1, c.y1, pen());
        EXPECT_EQ(art_of(b), art(c.picture));
    }
}

TEST(Line, APathPaintsEveryCornerOnceAndCarriesTheDashOn) {
    PixelBuffer joined(12, 4), single(12, 4), poly(12, 4);
    // 0,0 -> 4,0 -> 4,3 -> 11,3, dotted: the phase runs on across the corners.
    int64_t phase = draw_line(joined, 0, 0, 4, 0, pen(PenStyle::dot));
    phase = draw_line(joined, 4, 0, 4, 3, pen(PenStyle::dot), {}, phase);
    phase = draw_line(joined, 4, 3, 11, 3, pen(PenStyle::dot), {}, phase);
    // The phase counts the pixels stepped: 4 along the top, 3 down and 7 along the bottom make 14.
    // The odd phase 7 at 4,3 leaves that corner unpainted.
    EXPECT_EQ(phase, 14);
    EXPECT_EQ(art_of(joined),
              art({"#.#.#.......", "............", "....#.......", ".....#.#.#.."}));
    const PixelPoint points[] = {{0, 0}, {4, 0}, {4, 3}, {11, 3}};
    draw_polyline(poly, points, 4, pen(PenStyle::dot));
    EXPECT_EQ(art_of(poly), art_of(joined));
    // Solid: the corners are painted once, and the last point is left out.
    draw_polyline(single, points, 4, pen());
    EXPECT_EQ(art_of(single),
              art({"#####.......", "....#.......", "....#.......", "....#######."}));
}

TEST(Line, EachPenStyle) {
    struct Case {
        PenStyle style;
        PenBackground background;
        const char* row;
    };
    const PenBackground opaque{true, paper};
    // Over 16 pixels, dash is 6 on and 2 off. dash_dot is 6 on, 2 off, 1 on, 2 off and repeats
    // after 11; dash_dot_dot adds another dot and repeats after 14. An opaque background paints
    // the gaps, but a null pen paints nothing either way.
    const Case cases[] = {
        {PenStyle::solid, {}, "################"},
        {PenStyle::dash, {}, "######..######.."},
        {PenStyle::dot, {}, "#.#.#.#.#.#.#.#."},
        {PenStyle::dash_dot, {}, "######..#..#####"},
        {PenStyle::dash_dot_dot, {}, "######..#..#..##"},
        {PenStyle::null, {}, "................"},
        {PenStyle::null, opaque, "................"},
        {PenStyle::inside_frame, {}, "################"},
        {PenStyle::dash, opaque, "######oo######oo"},
        {PenStyle::dash_dot, opaque, "######oo#oo#####"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        PixelBuffer b(16, 1);
        draw_line(b, 0, 0, 16, 0, pen(c.style), c.background);
        EXPECT_EQ(art_of(b), art({c.row}));
    }
    // Numbers outside the known styles, such as 7 and -1, give a solid pen.
    EXPECT_EQ(pen_style_from_number(4), PenStyle::dash_dot_dot);
    EXPECT_EQ(pen_style_from_number(7), PenStyle::solid);
    EXPECT_EQ(pen_style_from_number(-1), PenStyle::solid);
}

TEST(Line, WidePensStampARoundTipAndStretchTheirDashes) {
    PixelBuffer b(9, 6);
    draw_line(b, 2, 2, 6, 2, pen(PenStyle::solid, 4)); // tip offsets -1 … 2, corners cut
    // Stamps at x 2 … 5 each cover columns x - 1 … x + 2 and rows 1 … 4, so rows 2 and 3 span
    // columns 1 … 7. Rows 1 and 4, which lose their corners, span columns 2 … 6.
    EXPECT_EQ(art_of(b),
              art({".........", "..#####..", ".#######.", ".#######.", "..#####..", "........."}));
    PixelBuffer w3(9, 3);
    draw_line(w3, 1, 1, 7, 1, pen(PenStyle::solid, 3)); // a 3 x 3 tip is a full square
    EXPECT_EQ(art_of(w3), art({"########.", "########.", "########."}));
    PixelBuffer dots(14, 2);
    // Dot at width 2: 2 on, 2 off, each stamp 2 x 2.
    draw_line(dots, 0, 0, 14, 0, pen(PenStyle::dot, 2), {true, paper});
    // A 2-step on stretch stamps at two neighbouring columns and so covers three. Each period
    // therefore shows as three painted columns and one blank one.
    EXPECT_EQ(art_of(dots), art({"###.###.###.##", "###.###.###.##"}));
}

// Lines running far outside the buffer paint exactly the visible part of what
// a buffer large enough to hold them would show, dash phase and tips included.
TEST(Line, ClipsWithoutLosingTheDashPhase) {
    struct Case {
        int x0, y0, x1, y1;
        Pen pen;
    };
    const Case cases[] = {
        {-150, -40, 170, 60, pen(PenStyle::dash_dot)},
        {200, 7, -180, 2, pen(PenStyle::dash_dot_dot, 3)},
        {5, 300, 9, -250, pen(PenStyle::dot, 2)},
        {-60, -60, 80, 80, pen(PenStyle::dash, 5)},
        {-300, 12, -10, 12, pen()},
    };
    const int ox = 400, oy = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        PixelBuffer small(20, 14), large(820, 820);
        // Both drawings start at phase 3 with an opaque background, so gaps are compared as well
        // as dashes. Shifted by 400, each line fits whole inside the large buffer.
        int64_t phase = draw_line(small, c.x0, c.y0, c.x1, c.y1, c.pen, {true, paper}, 3);
        int64_t whole =
            draw_line(large, c.x0 + ox, c.y0 + oy, c.x1 + ox, c.y1 + oy, c.pen, {true, paper}, 3);
        EXPECT_EQ(phase, whole);
        PixelBuffer window(20, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x)
                window.set(x, y, large.get(x + ox, y + oy));
        EXPECT_EQ(art_of(small), art_of(window));
    }
    PixelBuffer b(4, 4);
    // An end point past max_line_coordinate makes the line draw nothing.
    draw_line(b, 0, 0, 3, int(max_line_coordinate) + 1, pen());
    EXPECT_EQ(art_of(b), art({"....", "....", "....", "...."}));
}

} // namespace
