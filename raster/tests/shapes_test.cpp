#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

#include "raster/shapes.h"
#include "raster/tests/ascii_art.h"

namespace {

Pen pen(PenStyle style = PenStyle::solid, int width = 1) {
    return Pen{style, width, ink};
}
const Brush hollow{};
const Brush red = Brush::solid(paint);

TEST(Rectangle, CoversItsBoxWithEachPen) {
    struct Case {
        const char* name;
        PixelRect box;
        Pen pen;
        Brush brush;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {"outline",
         {1, 1, 6, 5},
         pen(),
         hollow,
         {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
        {"single pixel",
         {2, 2, 3, 3},
         pen(),
         hollow,
         {".......", ".......", "..#....", ".......", ".......", "......."}},
        {"one row",
         {1, 3, 5, 4},
         pen(),
         hollow,
         {".......", ".......", ".......", ".####..", ".......", "......."}},
        {"one column, dotted",
         {5, 0, 6, 6},
         pen(PenStyle::dot),
         hollow,
         {".....#.", ".......", ".....#.", ".......", ".....#.", "......."}},
        {"dots run on round the corners",
         {0, 0, 6, 5},
         pen(PenStyle::dot),
         hollow,
         {"#.#.#.", ".....#", "#.....", ".....#", "#.#.#."}},
        {"brush under the pen",
         {1, 1, 6, 5},
         pen(),
         red,
         {".......", ".#####.", ".#+++#.", ".#+++#.", ".#####.", "......."}},
        {"null pen leaves the whole box to the brush",
         {1, 1, 6, 5},
         pen(PenStyle::null),
         red,
         {".......", ".+++++.", ".+++++.", ".+++++.", ".+++++.", "......."}},
        {"wide pen centred on the outline, square corners",
         {2, 2, 9, 8},
         pen(PenStyle::solid, 3),
         hollow,
         {"...........", ".#########.", ".#########.", ".#########.", ".###...###.", ".###...###.",
          ".#########.", ".#########.", ".#########.", "..........."}},
        {"wide inside-frame pen stays in the box",
         {1, 1, 8, 7},
         pen(PenStyle::inside_frame, 2),
         red,
         {".........", ".#######.", ".#######.", ".##+++##.", ".##+++##.", ".#######.", ".#######.",
          "........."}},
        {"inside frame wider than the box fills it",
         {1, 1, 3, 4},
         pen(PenStyle::inside_frame, 5),
         hollow,
         {".....", ".##..", ".##..", ".##..", "....."}},
        {"empty box", {3, 1, 3, 4}, pen(), red, {"....", "....", "...."}},
        {"edges at the ends of int",
         {INT_MIN, INT_MIN, INT_MAX, 2},
         pen(PenStyle::inside_frame, 9),
         hollow,
         {"####", "####", "...."}},
        {"partly outside", {-2, -1, 3, 3}, pen(), red, {"++#..", "++#..", "###..", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer b(int(c.picture[0].size()), int(c.picture.size()));
        draw_rectangle(b, c.box, c.pen, c.brush);
        EXPECT_EQ(art_of(b), art(c.picture));
    }
}

TEST(Ellipse, CirclesTouchTheirBoxAndFillInside) {
    struct Case {
        const char* name;
        PixelRect box;
        Pen pen;
        Brush brush;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        // A circle of radius 2 round (3, 3): box 1 … 4, right and bottom excluded.
        {"radius 2",
         {1, 1, 5, 5},
         pen(),
         hollow,
         {"......", "..##..", ".#..#.", ".#..#.", "..##..", "......"}},
        {"radius 2, brush",
         {1, 1, 5, 5},
         pen(),
         red,
         {"......", "..##..", ".#++#.", ".#++#.", "..##..", "......"}},
        {"odd box",
         {0, 0, 7, 5},
         pen(),
         red,
         {".#####.", "#+++++#", "#+++++#", "#+++++#", ".#####."}},
        {"one pixel", {2, 1, 3, 2}, pen(), hollow, {".....", "..#..", "....."}},
        {"dotted from the top middle, clockwise",
         {0, 0, 10, 10},
         pen(PenStyle::dot),
         hollow,
         {"...#.#....", ".#.....#..", "........#.", "#.........", ".........#", "#.........",
          ".........#", ".#........", "..#.....#.", "....#.#..."}},
        {"null pen, brush",
         {0, 0, 4, 4},
         pen(PenStyle::null),
         red,
         {".++.", "++++", "++++", ".++."}},
        {"wide inside-frame pen",
         {0, 0, 8, 8},
         pen(PenStyle::inside_frame, 2),
         red,
         {"..####..", ".######.", "###++###", "##++++##", "##++++##", "###++###", ".######.",
          "..####.."}},
        {"partly outside", {-3, -3, 3, 3}, pen(), red, {"++#...", "++#...", "##....", "......"}},
        {"too large", {-40000, 0, 40, 40}, pen(), red, {"...", "..."}},
        {"at the end of int",
         {INT_MAX - 20, 0, INT_MAX, 20},
         pen(PenStyle::inside_frame, 7),
         red,
         {"...", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer b(int(c.picture[0].size()), int(c.picture.size()));
        draw_ellipse(b, c.box, c.pen, c.brush);
        EXPECT_EQ(art_of(b), art(c.picture));
    }
}

// For boxes of every small size: the outline visits each pixel of the filled
// shape that has an empty neighbour exactly once, each step to a neighbouring
// pixel (unless the shape is thin); the shape is mirror-symmetric and circles touch all four sides.
TEST(Ellipse, OutlineIsOneClosedPathAroundTheFill) {
    for (int w = 1; w <= 24; ++w)
        for (int h = 1; h <= 24; ++h) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            PixelRect box{2, 3, 2 + w, 3 + h};
            PixelBuffer fill(w + 6, h + 6);
            fill_ellipse(fill, box, ink);
            std::set<std::pair<int, int>> boundary;
            for (int y = 0; y < fill.height(); ++y)
                for (int x = 0; x < fill.width(); ++x) {
                    if (fill.get(x, y) != ink) continue;
                    ASSERT_EQ(fill.get(2 + w - 1 - (x - 2), y), ink);
                    ASSERT_EQ(fill.get(x, 3 + h - 1 - (y - 3)), ink);
                    if (fill.get(x - 1, y) != ink || fill.get(x + 1, y) != ink ||
                        fill.get(x, y - 1) != ink || fill.get(x, y + 1) != ink)
                        boundary.insert({x, y});
                }
            std::vector<PixelPoint> path = ellipse_outline(box);
            std::set<std::pair<int, int>> visited;
            for (size_t i = 0; i < path.size(); ++i) {
                ASSERT_TRUE(visited.insert({path[i].x, path[i].y}).second) << i;
                const PixelPoint& next = path[(i + 1) % path.size()];
                // Thin shapes have tails one pixel wide that the path cannot come
                // back along without a jump.
                if (2 * w >= h && 2 * h >= w && w > 1 && h > 1) {
                    ASSERT_LE(std::abs(next.x - path[i].x), 1) << i;
                    ASSERT_LE(std::abs(next.y - path[i].y), 1) << i;
                }
            }
            ASSERT_EQ(visited, boundary);
            if (w == h) {
                EXPECT_EQ(fill.get(2, 3 + h / 2), ink);
                EXPECT_EQ(fill.get(2 + w - 1, 3 + h / 2), ink);
                EXPECT_EQ(fill.get(2 + w / 2, 3), ink);
                EXPECT_EQ(fill.get(2 + w / 2, 3 + h - 1), ink);
            }
        }
}

} // namespace
