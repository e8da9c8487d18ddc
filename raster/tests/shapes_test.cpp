/*
 * Checks draw_rectangle, draw_ellipse, fill_ellipse and ellipse_outline. They are compared with
 * pictures, with the stated coverage and outline rules, and with whole_outline::draw, a reference
 * drawing that steps a stroke through every outline point. The cases cover each pen kind, brushes,
 * empty and partly visible boxes, and boxes at the limits of int. The last test compares 1200
 * drawings, every combination of size and position with rotating pens, brushes and backgrounds,
 * pixel for pixel with the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "raster/shapes.h"
#include "raster/tests/ascii_art.h"

namespace {

Pen pen(PenStyle style = PenStyle::solid, int width = 1) {
    return Pen{style, width, ink};
}
// Brush{} fills nothing, as the outline cases show, so only the pen draws.
const Brush hollow{};
const Brush red = Brush::solid(paint);

// In the int-limits case, a width-9 tip reaches four rows each way, so the frame's bottom band is
// the nine rows ending at row 1 and only rows 0 and 1 show. An inside-frame pen of width 5 in a 2
// x 3 box paints just the box.
TEST(Rectangle, CoversItsBoxWithEachPen) {
    struct Case {
        const char* name;
        PixelRect box;
        Pen pen;
        Brush brush;
        std::vector<std::string> picture;
    };
    // The 6 x 5 dotted frame has 18 outline pixels, an even count, so the dots alternate all the
    // way round and no two neighbours are both painted. The centred width-3 pen widens outline
    // columns 2 … 8 and rows 2 … 7 by one pixel each way, leaving a hole of columns 4 … 6 and rows
    // 4 … 5.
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

// A box wider than max_ellipse_side draws nothing, brush included. The box ending at INT_MAX lies
// far right of the 3-column buffer, so nothing shows there either.
TEST(Ellipse, CirclesTouchTheirBoxAndFillInside) {
    struct Case {
        const char* name;
        PixelRect box;
        Pen pen;
        Brush brush;
        std::vector<std::string> picture;
    };
    // For the 4 x 4 box, rows 0 and 3 cover columns 2 … 3 and rows 1 and 2 cover columns 1 … 4.
    // Only the ends of the middle rows have an uncovered neighbour, so the brush shows in the four
    // centre pixels.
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
            // The box starts 2 columns and 3 rows in, and the buffer's spare rows and columns keep
            // every neighbour lookup of a filled pixel inside the buffer.
            PixelRect box{2, 3, 2 + w, 3 + h};
            PixelBuffer fill(w + 6, h + 6);
            fill_ellipse(fill, box, ink);
            std::set<std::pair<int, int>> boundary;
            for (int y = 0; y < fill.height(); ++y)
                for (int x = 0; x < fill.width(); ++x) {
                    if (fill.get(x, y) != ink) continue;
                    // The shape must mirror across the box's middle column and middle row: column
                    // x maps to 2 + w - 1 - (x - 2).
                    ASSERT_EQ(fill.get(2 + w - 1 - (x - 2), y), ink);
                    ASSERT_EQ(fill.get(x, 3 + h - 1 - (y - 3)), ink);
                    // A filled pixel with any unfilled neighbour above, below, left or right
                    // belongs to the outline.
                    if (fill.get(x - 1, y) != ink || fill.get(x + 1, y) != ink ||
                        fill.get(x, y - 1) != ink || fill.get(x, y + 1) != ink)
                        boundary.insert({x, y});
                }
            std::vector<PixelPoint> path = ellipse_outline(box);
            std::set<std::pair<int, int>> visited;
            for (size_t i = 0; i < path.size(); ++i) {
                ASSERT_TRUE(visited.insert({path[i].x, path[i].y}).second) << i;
                // The last point wraps to the first, so the path must also close up.
                const PixelPoint& next = path[(i + 1) % path.size()];
                // Thin shapes have tails one pixel wide that the path cannot come
                // back along without a jump.
                if (2 * w >= h && 2 * h >= w && w > 1 && h > 1) {
                    ASSERT_LE(std::abs(next.x - path[i].x), 1) << i;
                    ASSERT_LE(std::abs(next.y - path[i].y), 1) << i;
                }
            }
            // With no point repeated, the path is then exactly the boundary set.
            ASSERT_EQ(visited, boundary);
            // For circles, the middle pixel of each side of the box is filled. For w = h = 5 these
            // are columns 2 and 6 at row 5, and rows 3 and 7 at column 4.
            if (w == h) {
                EXPECT_EQ(fill.get(2, 3 + h / 2), ink);
                EXPECT_EQ(fill.get(2 + w - 1, 3 + h / 2), ink);
                EXPECT_EQ(fill.get(2 + w / 2, 3), ink);
                EXPECT_EQ(fill.get(2 + w / 2, 3 + h - 1), ink);
            }
        }
}

// The ellipse outline as it was first drawn: every point of the whole outline
// worked out and stepped through, the stroke clipping each one. The drawing that
// works only on the rows and columns that meet the buffer must paint the same.
namespace whole_outline {

// Floor square root. The double estimate can be off by one either way for large v, so it is
// stepped down while too big and up while the next root still fits.
uint64_t isqrt(uint64_t v) {
    uint64_t r = uint64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// For each row j of the box, holds the first and last covered columns; left greater than right
// marks a row that covers nothing.
struct Rows {
    int64_t left0, top0, width, height;
    std::vector<int64_t> left, right;

    Rows(int64_t l, int64_t t, int64_t r, int64_t b)
        : left0(l), top0(t), width(r - l), height(b - t) {
        left.resize(size_t(height));
        right.resize(size_t(height));
        const int64_t w2 = width * width, h2 = height * height;
        for (int64_t j = 0; j < height; ++j) {
            // Offsets are in half pixels from the box centre, so for height 4, rows 0 … 3 give y =
            // -3, -1, 1, 3. A pixel centre at doubled offsets (X, y) is inside when X²h² + y²w² ≤
            // w²h², so the largest |X| is the floor root of w²(h² − y²)/h².
            const int64_t y = 2 * j + 1 - height;
            // With sides up to max_ellipse_side, w² and h² − y² are each at most 2^30, so their
            // product fits in int64.
            int64_t x = int64_t(isqrt(uint64_t(w2 * (h2 - y * y) / h2)));
            // Column i has X = 2i + 1 − width, so X must share the parity of width − 1. A root of
            // the wrong parity is lowered by one: for width 4, row 0, isqrt(7) = 2 becomes 1.
            if ((x + width - 1) % 2 != 0) --x;
            // Only an even width reaches -1 here, when the root 0 has the wrong parity and no
            // column centre fits.
            if (x < 0) {
                left[size_t(j)] = left0 + 1;
                right[size_t(j)] = left0;
                continue;
            }
            // The right column is (X + width − 1) / 2, and the left is its mirror (width − 1 − X)
            // / 2. For width 4 and X = 1, this gives columns 1 … 2 from the box's left edge.
            right[size_t(j)] = left0 + (x + width - 1) / 2;
            left[size_t(j)] = left0 + (width - 1 - x) / 2;
        }
    }
    bool empty(int64_t j) const { return left[size_t(j)] > right[size_t(j)]; }
};

void draw(PixelBuffer& target, PixelRect box, const Pen& pen, const Brush& brush,
          PenBackground background) {
    int64_t l = box.left, t = box.top, r = box.right, b = box.bottom;
    // Uses the same limits as draw_ellipse. The int64 copies keep the box width and the later
    // shrinking within range even for edges at INT_MIN or INT_MAX.
    if (r <= l || b <= t || r - l > max_ellipse_side || b - t > max_ellipse_side) return;
    // Paints each covered run, clipped to the buffer row by row.
    auto fill = [&](const Rows& rows, uint32_t pixel) {
        for (int64_t j = 0; j < rows.height; ++j) {
            const int64_t y = rows.top0 + j;
            if (y < 0 || y >= target.height()) continue;
            const int64_t to = std::min<int64_t>(rows.right[size_t(j)], target.width() - 1);
            for (int64_t x = std::max<int64_t>(rows.left[size_t(j)], 0); x <= to; ++x)
                target.set(int(x), int(y), pixel);
        }
    };
    // The brush fills the whole box's ellipse before any outline is stroked.
    if (!brush.hollow) fill(Rows(l, t, r, b), brush.pixel);
    if (pen.style == PenStyle::null) return;
    if (pen.style == PenStyle::inside_frame) {
        int low, high;
        tip_extent(pen.width, low, high);
        // An inside-frame pen shrinks the box by its tip's lowest and highest offsets, so stamps
        // centred on the smaller outline reach exactly to the box's edges. For width 4 (offsets -1
        // … 2), left and top move in by 1 and the exclusive right and bottom move in by 2.
        l -= low, t -= low, r -= high, b -= high;
        if (r <= l || b <= t) {
            // When the shrunk box is empty, the pen colour fills the original box's ellipse, as
            // for a frame wider than its box.
            fill(Rows(box.left, box.top, box.right, box.bottom), pen.pixel);
            return;
        }
    }
    const Rows rows(l, t, r, b);
    // Each step call hands the stroke the next outline pixel, so the order of the calls below is
    // the dash order.
    Stroke stroke(target, pen, PenTip::round, background);
    const int64_t h = rows.height;
    // mid is the first column of the right half: 5 for width 10 at left 0, and 3, the centre
    // column, for width 7.
    const int64_t mid = rows.left0 + rows.width / 2;
    // A missing or empty neighbour row reports an end so far away that every pixel of the current
    // row counts as uncovered on that side. A quarter of the int64 range leaves room for the ±1
    // without overflow.
    constexpr int64_t far = std::numeric_limits<int64_t>::max() / 4;
    auto right_of = [&](int64_t j) {
        return j < 0 || j >= h || rows.empty(j) ? -far : rows.right[size_t(j)];
    };
    auto left_of = [&](int64_t j) {
        return j < 0 || j >= h || rows.empty(j) ? far : rows.left[size_t(j)];
    };
    // The first pass goes top to bottom over the right half, from column mid. It steps upper rows
    // left to right and lower rows right to left, so the path runs clockwise from the top middle.
    for (int64_t j = 0; j < h; ++j) {
        if (rows.empty(j)) continue;
        const int64_t to = rows.right[size_t(j)];
        // A pixel is on the outline when it lies past the smaller right end of the rows above and
        // below. The run therefore starts one past that end, not before mid, and never past to,
        // which always has an empty right neighbour.
        const int64_t from =
            std::min(std::max(mid, std::min(right_of(j - 1), right_of(j + 1)) + 1), to);
        const int64_t y = rows.top0 + j;
        // The middle row of an odd height, such as j 2 of 5, takes the right-to-left branch.
        if (2 * j + 1 < h) {
            for (int64_t x = from; x <= to; ++x)
                stroke.step(x, y);
        } else {
            for (int64_t x = to; x >= from; --x)
                stroke.step(x, y);
        }
    }
    // The second pass goes bottom to top over the left half, columns up to mid - 1. Rows whose
    // left end lies past mid - 1 were wholly traced by the first pass.
    for (int64_t j = h - 1; j >= 0; --j) {
        if (rows.empty(j) || rows.left[size_t(j)] > mid - 1) continue;
        const int64_t from = rows.left[size_t(j)];
        const int64_t to =
            std::max(std::min(mid - 1, std::max(left_of(j - 1), left_of(j + 1)) - 1), from);
        const int64_t y = rows.top0 + j;
        if (2 * j + 1 >= h) {
            for (int64_t x = to; x >= from; --x)
                stroke.step(x, y);
        } else {
            for (int64_t x = from; x <= to; ++x)
                stroke.step(x, y);
        }
    }
}

} // namespace whole_outline

// Ellipses of sizes from one pixel to the largest, placed across each edge of
// the buffer, in the centre and just outside it, with every style and several
// widths: the pixels must match the whole-outline drawing exactly, dash phases
// included where most of the outline lies far outside.
TEST(Ellipse, PartlyOutsideDrawsAsTheWholeOutlineWould) {
    const int bw = 48, bh = 36;
    const Pen pens[] = {
        pen(),
        pen(PenStyle::dash),
        pen(PenStyle::dot, 4),
        pen(PenStyle::dash_dot, 3),
        pen(PenStyle::dash_dot_dot),
        pen(PenStyle::inside_frame, 5),
        pen(PenStyle::dash, 2),
        pen(PenStyle::solid, 9),
        pen(PenStyle::null),
        pen(PenStyle::dash_dot_dot, 7),
    };
    // 32768 equals max_ellipse_side, the largest side that still draws.
    const int sizes[] = {1, 2, 3, 6, 7, 31, 64, 257, 4001, 32768};
    int n = 0;
    for (int w : sizes)
        for (int h : sizes) {
            const PixelRect boxes[] = {
                {10, 8, 10 + w, 8 + h},                           // reaches off right and bottom
                {30 - w, bh / 2 - h / 2, 30, bh / 2 - h / 2 + h}, // right edge inside
                {bw / 2 - w / 2, 20 - h, bw / 2 - w / 2 + w, 20}, // bottom edge inside
                {-w / 3, -h / 3, -w / 3 + w, -h / 3 + h},         // top-left corner inside
                {bw / 2 - w / 2, bh / 2 - h / 2, bw / 2 - w / 2 + w, bh / 2 - h / 2 + h},
                {-w - 2, 5, -2, 5 + h}, // just outside, in a wide pen's reach
            };
            for (const PixelRect& box : boxes) {
                // n counts every drawing, so the pen steps through the ten entries in turn. The
                // brush is red on every third drawing, the background is opaque on every fourth
                // from n = 1, and a box's two drawings get different pens.
                for (int k = 0; k < 2; ++k, ++n) {
                    const Pen& p = pens[size_t(n) % std::size(pens)];
                    const Brush brush = n % 3 == 0 ? red : hollow;
                    const PenBackground background{n % 4 == 1, paper};
                    SCOPED_TRACE(testing::Message() << "box " << box.left << ", " << box.top << ", "
                                                    << box.right << ", " << box.bottom << "; style "
                                                    << int(p.style) << " width " << p.width);
                    PixelBuffer expected(bw, bh), actual(bw, bh);
                    whole_outline::draw(expected, box, p, brush, background);
                    draw_ellipse(actual, box, p, brush, background);
                    // Any difference in dash phase shows up here as dashes moved along the
                    // outline.
                    ASSERT_EQ(art_of(actual), art_of(expected));
                }
            }
        }
}

} // namespace
