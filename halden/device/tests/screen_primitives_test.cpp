/*
 * Checks the exact pixels each screen primitive puts on a TestScreen, against pixel lists or text
 * pictures from screen_text.h. ink_pixels lists ink by row, then by column. sorted puts expected
 * lists in the same order so the two can be compared with EXPECT_EQ. Most tests also pin the edge
 * rules: lines and boxes give up on column 159 or row 96, circles draw only when wholly on screen,
 * and bitmaps stop at their data. The fixture's screen starts cleared and installed as g_screen,
 * and tests clear it between cases.
 */
#include "halden/device/screen_primitives.h"
#include "halden/device/testing/screen_text.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>; // (x, y), row by row

// Scans the rows top to bottom and each row left to right, so the result is ordered by y, then by
// x.
Pixels ink_pixels(const EmuScreen& s) {
    Pixels found;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.IsInk(x, y)) found.push_back({x, y});
    return found;
}

// Orders by (y, x) to match ink_pixels, so expected pixels may be written in any order.
Pixels sorted(Pixels p) {
    std::sort(p.begin(), p.end(), [](auto a, auto b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    return p;
}

class ScreenPrimitives : public ::testing::Test {
protected:
    TestScreen t;
    // A const view used by the assertions; t.screen is used where the screen must change, for
    // Clear and PutInk.
    const EmuScreen& screen = t.screen;
};

} // namespace

TEST_F(ScreenPrimitives, PointSetsInkOrBackground) {
    scr_point(3, 4, 7);
    EXPECT_TRUE(scr_test(3, 4));
    scr_point(3, 4, 0);
    EXPECT_FALSE(scr_test(3, 4));
    scr_point(159, 95, 1); // the pixel operation takes the last column and row
    EXPECT_TRUE(scr_test(159, 95));
}

struct LineCase {
    const char* what;
    int x0, y0, x1, y1;
    Pixels pixels;
};

TEST_F(ScreenPrimitives, LinesTakeTheirExactPixelsEitherWayRound) {
    // Each case is drawn both ways round and must give the same pixels. In the first case y = 2 -
    // x/2 gives offsets from row 2 of -0.5 at x = 1 and -1.5 at x = 3. The expected rows 1 and 0
    // are those offsets rounded away from zero, to -1 and -2. The vertical and horizontal cases
    // are refused whole once an end passes column 158 or row 95. The last case shows a general
    // line clipped pixel by pixel instead.
    const LineCase cases[] = {
        {"x-major, halves away from zero", 0, 2, 4, 0, {{3, 0}, {4, 0}, {1, 1}, {2, 1}, {0, 2}}},
        {"y-major", 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"y-major falling", 0, 4, 2, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
        {"a tie is y-major", 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"one point", 5, 5, 5, 5, {{5, 5}}},
        {"vertical in column 158", 158, 5, 158, 7, {{158, 5}, {158, 6}, {158, 7}}},
        {"vertical in column 159", 159, 5, 159, 7, {}},
        {"vertical reaching row 96", 10, 90, 10, 96, {}},
        {"horizontal to column 158", 156, 0, 158, 0, {{156, 0}, {157, 0}, {158, 0}}},
        {"horizontal beyond column 158", 0, 0, 200, 0, {}},
        {"horizontal in row 96", 0, 96, 5, 96, {}},
        {"general line leaving the bottom",
         0,
         90,
         3,
         100,
         {{0, 90}, {0, 91}, {1, 92}, {1, 93}, {1, 94}, {2, 95}}},
    };
    // The screen is cleared before each drawing so that each check sees only this line.
    for (const LineCase& c : cases) {
        for (bool reversed : {false, true}) {
            t.screen.Clear();
            if (reversed)
                scr_line(uint8_t(c.x1), uint8_t(c.y1), uint8_t(c.x0), uint8_t(c.y0), 1);
            else
                scr_line(uint8_t(c.x0), uint8_t(c.y0), uint8_t(c.x1), uint8_t(c.y1), 1);
            EXPECT_EQ(ink_pixels(screen), sorted(c.pixels))
                << c.what << (reversed ? " reversed" : "");
        }
    }
}

TEST_F(ScreenPrimitives, GeneralLineIsClippedPixelByPixel) {
    // From (0, 0) to (200, 1) the offset reaches 0.5 at x = 100, which rounds to row 1. The pixels
    // past column 159 are dropped, while column 159 itself is drawn.
    scr_line(0, 0, 200, 1, 1);
    Pixels expected;
    for (int x = 0; x < 100; ++x)
        expected.push_back({x, 0});
    for (int x = 100; x < 160; ++x)
        expected.push_back({x, 1});
    EXPECT_EQ(ink_pixels(screen), expected);
}

TEST_F(ScreenPrimitives, BoxesNeedOrderedCornersAndLoseSidesOnColumn159) {
    // With x reversed, both corner orders draw nothing.
    scr_box(10, 10, 5, 20, 1);
    scr_box(5, 20, 10, 10, 1);
    EXPECT_EQ(ink_count(screen), 0);

    // With x1 = 159 the top, bottom and right sides all end beyond column 158 and are refused, so
    // only the left side at x = 150 remains.
    scr_box(150, 10, 159, 20, 1);
    Pixels left;
    for (int y = 10; y <= 20; ++y)
        left.push_back({150, y});
    EXPECT_EQ(ink_pixels(screen), left);

    t.screen.Clear();
    // The outline includes both corners: 1..5 by 1..4 spans five columns and four rows.
    scr_box(1, 1, 5, 4, 1);
    EXPECT_EQ(screen_area(screen, 0, 0, 7, 6),
              picture({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
}

TEST_F(ScreenPrimitives, FilledClearedAndInvertedBoxes) {
    scr_fill_box(4, 1, 2, 2); // only the rows must be in order
    EXPECT_EQ(screen_area(screen, 0, 0, 6, 4), picture({"......", "..###.", "..###.", "......"}));
    // With the rows reversed (3, then 2) nothing is drawn, so only the six pixels of the first box
    // count.
    scr_fill_box(0, 3, 5, 2);
    scr_fill_box(150, 5, 159, 6); // a row ending in column 159 is refused
    EXPECT_EQ(ink_count(screen), 6);

    // Inverting flips each pixel: row 0, columns 3..5 turn to ink; in row 1, columns 3 and 4 clear
    // and column 5 sets.
    scr_invert_box(3, 0, 5, 1);
    EXPECT_EQ(screen_area(screen, 0, 0, 6, 3), picture({"...###", "..#..#", "..###."}));
    scr_invert_box(3, 0, 5, 1);
    // A second invert restores the picture. Reversed x makes invert_box draw nothing, and
    // clear_box below too, unlike fill_box, so the six ink pixels remain.
    scr_invert_box(5, 0, 3, 1);
    scr_clear_box(3, 2, 2, 2);
    EXPECT_EQ(ink_count(screen), 6);
    // Clearing column 3 over rows 1..2 leaves columns 2 and 4.
    scr_clear_box(3, 1, 3, 2);
    EXPECT_EQ(screen_area(screen, 0, 0, 6, 3), picture({"......", "..#.#.", "..#.#."}));
}

TEST_F(ScreenPrimitives, ClearingTheScreenLeavesColumn159) {
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 160; ++x)
            t.screen.PutInk(x, y);
    // This is the widest box the rules allow, so column 159 keeps its ink.
    scr_clear_box(0, 0, 158, 95);
    Pixels column;
    for (int y = 0; y < 96; ++y)
        column.push_back({159, y});
    EXPECT_EQ(ink_pixels(screen), column);
}

TEST_F(ScreenPrimitives, SmallCirclesAreKeyPointPolygons) {
    // Radius 0 and radius 1 draw nothing. Radius 2 gives a diamond through the four points two
    // pixels from the centre.
    scr_circle(10, 10, 0, 1);
    scr_circle(10, 10, 1, 1);
    EXPECT_EQ(ink_count(screen), 0);

    scr_circle(10, 10, 2, 1);
    EXPECT_EQ(screen_area(screen, 7, 7, 7, 7), picture({".......", "...#...", "..#.#..", ".#...#.",
                                                        "..#.#..", "...#...", "......."}));
    t.screen.Clear();
    // Above five the flat caps close the top and bottom.
    scr_circle(10, 10, 6, 1);
    // The caps are three pixels wide at rows 4 and 16, six rows from the centre; the widest rows,
    // 9..11, reach columns 4 and 16.
    EXPECT_EQ(screen_area(screen, 3, 3, 15, 15),
              picture({"...............", "......###......", "....#.....#....", "...#.......#...",
                       "..#.........#..", "..#.........#..", ".#...........#.", ".#...........#.",
                       ".#...........#.", "..#.........#..", "..#.........#..", "...#.......#...",
                       "....#.....#....", "......###......", "..............."}));
}

TEST_F(ScreenPrimitives, CirclesAndDiscsDrawOnlyWhollyOnScreen) {
    struct Case {
        int cx, cy, r;
        bool circle, disc;
    };
    // The right side needs cx + r <= 158 and the bottom cy + r <= 95. The left and top need cx - r
    // and cy - r to be at least 0, so (2, 2, 2) draws and (1, 50, 2) does not.
    const Case cases[] = {
        {156, 50, 2, true, true},   // right edge in column 158
        {157, 50, 2, false, false}, // right edge would reach column 159
        {50, 93, 2, true, true},    // bottom in row 95
        {50, 94, 2, false, false},  // bottom would reach row 96
        {1, 50, 2, false, false},   {50, 1, 2, false, false}, {2, 2, 2, true, true},
    };
    for (const Case& c : cases) {
        t.screen.Clear();
        scr_circle(uint8_t(c.cx), uint8_t(c.cy), uint8_t(c.r), 1);
        EXPECT_EQ(ink_count(screen) > 0, c.circle) << c.cx << "," << c.cy << " r " << c.r;
        t.screen.Clear();
        scr_disc(uint8_t(c.cx), uint8_t(c.cy), uint8_t(c.r));
        EXPECT_EQ(ink_count(screen) > 0, c.disc) << c.cx << "," << c.cy << " r " << c.r;
    }
}

TEST_F(ScreenPrimitives, DiscsLeaveTheirTopAndBottomRowsUpToRadiusFive) {
    scr_disc(10, 10, 0);
    EXPECT_EQ(ink_count(screen), 0);
    scr_disc(10, 10, 1);
    // Radius 1 keeps only the middle row of three pixels.
    EXPECT_EQ(ink_pixels(screen), (Pixels{{9, 10}, {10, 10}, {11, 10}}));

    t.screen.Clear();
    scr_disc(10, 10, 3);
    // Radius 3 fills rows 8..12 and leaves rows 7 and 13 empty; the full width of seven appears
    // only in row 10.
    EXPECT_EQ(screen_area(screen, 6, 6, 9, 9),
              picture({".........", ".........", "..#####..", "..#####..", ".#######.", "..#####..",
                       "..#####..", ".........", "........."}));
    t.screen.Clear();
    scr_disc(20, 20, 6); // strokes of five pixels at the four extreme points
    // Row 14, six above the centre, holds five pixels at columns 18..22. The next checks find the
    // same stroke in column 14 and, mirrored, in column 26 and row 26.
    EXPECT_EQ(screen_area(screen, 13, 14, 15, 1), picture({".....#####....."}));
    EXPECT_EQ(screen_area(screen, 14, 13, 1, 15),
              picture({".", ".", ".", ".", ".", "#", "#", "#", "#", "#", ".", ".", ".", ".", "."}));
    EXPECT_EQ(screen_area(screen, 26, 13, 1, 15), screen_area(screen, 14, 13, 1, 15));
    EXPECT_EQ(screen_area(screen, 13, 26, 15, 1), screen_area(screen, 13, 14, 15, 1));
}

TEST_F(ScreenPrimitives, ErasingTakesTheSamePixelsAsDrawing) {
    // Each shape is drawn and recorded, then erased from a filled screen; erasing must clear
    // exactly the recorded pixels.
    const std::pair<const char*, std::function<void(uint8_t)>> shapes[] = {
        {"line", [](uint8_t on) { on ? scr_line(3, 4, 40, 20, 1) : scr_erase_line(3, 4, 40, 20); }},
        {"box", [](uint8_t on) { on ? scr_box(3, 4, 40, 20, 1) : scr_erase_box(3, 4, 40, 20); }},
        {"circle",
         [](uint8_t on) { on ? scr_circle(50, 40, 20, 1) : scr_erase_circle(50, 40, 20); }},
    };
    for (const auto& [what, draw] : shapes) {
        t.screen.Clear();
        draw(1);
        Pixels drawn = ink_pixels(screen);
        ASSERT_FALSE(drawn.empty()) << what;
        // Inks every pixel except those in column 159.
        scr_fill_box(0, 0, 158, 95);
        draw(0);
        for (auto [x, y] : drawn)
            EXPECT_FALSE(scr_test(uint8_t(x), uint8_t(y))) << what << " " << x << "," << y;
        // 159 * 96 is the filled area, columns 0..158 of every row, less the pixels that were
        // erased.
        EXPECT_EQ(ink_count(screen), 159 * 96 - int(drawn.size())) << what;
    }
}

TEST_F(ScreenPrimitives, BitmapsSkipTheirHeaderAndPaintOpaquely) {
    // The twelve header bytes of 0xFF would ink the top row if they were drawn. The data rows
    // carry one set bit moving right, which draws a diagonal.
    std::vector<uint8_t> data(12, 0xFF); // a header that must not be drawn
    for (int r = 0; r < 8; ++r)
        data.push_back(uint8_t(0x80 >> r));
    scr_fill_box(0, 0, 9, 9);
    scr_bitmap(0, 0, 8, 8, data.data(), data.size());
    // The bitmap is 8 wide (8 - 0) and 8 high. Its zero bits clear the filled background, while
    // columns 8 and 9 and rows 8 and 9 keep their fill.
    EXPECT_EQ(screen_area(screen, 0, 0, 10, 10),
              picture({"#.......##", ".#......##", "..#.....##", "...#....##", "....#...##",
                       ".....#..##", "......#.##", ".......###", "##########", "##########"}));

    // Ten pixels wide takes two bytes a row, of which only ten bits count.
    t.screen.Clear();
    data.assign(12, 0);
    for (uint8_t b : {0xFF, 0xFF, 0x80, 0x40})
        data.push_back(b);
    // 1 to 11 is 10 pixels wide, so each row takes ceil(10 / 8) = 2 bytes; the height is 3 - 1 =
    // 2. In row 1, 0x80 sets column 0 (x = 1) and 0x40 in the second byte sets column 9 (x = 10).
    scr_bitmap(1, 1, 11, 3, data.data(), data.size());
    EXPECT_EQ(screen_area(screen, 0, 0, 13, 4),
              picture({".............", ".##########..", ".#........#..", "............."}));
}

TEST_F(ScreenPrimitives, BitmapsRejectReversedCornersAndReadNoFurtherThanTheirData) {
    std::vector<uint8_t> data(12 + 1, 0xFF); // one row of two, then the data ends
    // Data of all 0xFF would ink pixels if it were drawn, so no ink means the reversed corners are
    // refused.
    scr_bitmap(8, 0, 0, 8, data.data(), data.size());
    scr_bitmap(0, 8, 8, 0, data.data(), data.size());
    scr_bitmap(0, 0, 8, 8, nullptr, 100);
    EXPECT_EQ(ink_count(screen), 0);

    scr_fill_box(0, 0, 7, 1);
    // The bitmap is 2 rows high but holds one data row. The missing row reads as zero and, since
    // bitmaps are opaque, clears the filled row 1.
    scr_bitmap(0, 0, 8, 2, data.data(), data.size());
    EXPECT_EQ(screen_area(screen, 0, 0, 8, 2), picture({"########", "........"}));
}
