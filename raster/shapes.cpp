#include "raster/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "raster/line.h"

namespace {

// A box in 64 bits, so that moving its edges cannot overflow.
struct Box {
    int64_t left, top, right, bottom;

    explicit Box(const PixelRect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
    bool empty() const { return right <= left || bottom <= top; }
};

// A wide inside-frame pen's path runs this far inside the box, so that its tip
// stays within it; false when nothing of the box is left for the path.
bool frame_path_box(const Box& box, const Pen& pen, Box& path) {
    int low, high;
    tip_extent(pen.width, low, high);
    path = box;
    if (pen.style != PenStyle::inside_frame) return true;
    path.left -= low;
    path.top -= low;
    path.right -= high;
    path.bottom -= high;
    return !path.empty();
}

uint64_t isqrt(uint64_t v) {
    uint64_t r = uint64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The covered columns of the rows of an ellipse box, each worked out when it is
// asked for, so that drawing costs only the rows that meet the buffer.
//
// In coordinates doubled around the box centre, X = 2(x - left) + 1 - W, a pixel
// is covered when X² H² + Y² W² <= W² H². Row j's last covered column is then
// left + floor(psi(j)), psi(j) = (W sqrt(1 - Y²/H²) + W - 1) / 2, and its first
// one mirrors it; psi is concave in j, which the outline's counting relies on.
class EllipseRows {
public:
    explicit EllipseRows(const Box& box)
        : left0(box.left), top0(box.top), width(box.right - box.left), height(box.bottom - box.top),
          mid(left0 + width / 2), w2(width * width), h2(height * height) {
        // Rows 1 … flat_end of the upper half step right by at least one column
        // each (psi grows by 1 or more), the rows below by at most one.
        int64_t lo = 0, hi = (height - 1) / 2;
        while (lo < hi) {
            const int64_t j = (lo + hi + 1) / 2;
            if (steps_a_column(j))
                lo = j;
            else
                hi = j - 1;
        }
        flat_end = lo;
    }

    // The last covered column of row j; mid - 1 for an empty row.
    int64_t right(int64_t j) const {
        const int64_t y = 2 * j + 1 - height;
        return left0 + (int64_t(isqrt(uint64_t(w2 * (h2 - y * y) / h2))) + width - 1) / 2;
    }
    int64_t left(int64_t j) const { return 2 * left0 + width - 1 - right(j); }
    bool empty(int64_t j) const { return left(j) > right(j); }

    // How many outline points rows a … b (inclusive, any of the box) hold in the
    // half whose columns end at base: mid - 1 for the right half, and for the
    // left half mid - 1 as well when the width is even, mid when it is odd (the
    // middle column is the right half's).
    int64_t outline_points(int64_t a, int64_t b, int64_t base) const {
        a = std::max<int64_t>(a, 0);
        b = std::min(b, height - 1);
        if (a > b) return 0;
        // The halves mirror each other; rows of the lower half count as their
        // mirror row (the middle row of an odd height is its own mirror).
        const int64_t upper_end = height / 2; // rows before it are the upper half
        int64_t sum = 0;
        if (a < upper_end) sum += upper_points(a, std::min(b, upper_end - 1), base);
        if (b >= upper_end)
            sum += upper_points(height - 1 - b, height - 1 - std::max(a, upper_end), base);
        return sum;
    }

    const int64_t left0, top0, width, height, mid;

private:
    // Whether psi(j) - psi(j - 1) >= 1: with B = W²(H² - Y²), sqrt(B_j) -
    // sqrt(B_j-1) >= 2H, squared without a square root.
    bool steps_a_column(int64_t j) const {
        auto b = [&](int64_t row) {
            const int64_t y = 2 * row + 1 - height;
            return __int128(w2) * (h2 - y * y);
        };
        const __int128 d = b(j) - b(j - 1) - 4 * __int128(h2);
        return d >= 0 && d * d >= 16 * __int128(h2) * b(j - 1);
    }

    // Rows a … b of the upper half and the middle row, j <= (height - 1) / 2,
    // where right() does not fall. A row holds right(j) - right(j - 1) points,
    // at least one, none when right(j) <= base; the first row counts from base.
    int64_t upper_points(int64_t a, int64_t b, int64_t base) const {
        // Rows with right(j) <= base come first: skip them.
        int64_t lo = a, hi = b + 1;
        while (lo < hi) {
            const int64_t j = lo + (hi - lo) / 2;
            if (right(j) > base)
                hi = j;
            else
                lo = j + 1;
        }
        a = lo;
        if (a > b) return 0;
        const int64_t before = a == 0 ? base : std::max(right(a - 1), base);
        int64_t sum = std::max<int64_t>(right(a) - before, 1);
        ++a;
        // Rows that step right at least once each hold exactly their step.
        const int64_t flat_to = std::min(b, flat_end);
        if (flat_to >= a) {
            sum += right(flat_to) - right(a - 1);
            a = flat_to + 1;
        }
        // The others hold one point each.
        if (b >= a) sum += b - a + 1;
        return sum;
    }

    const int64_t w2, h2;
    int64_t flat_end = 0;
};

// The outline of an ellipse, in drawing order, laid on a path (a Stroke, or
// anything with step and skip) — the points outside the window [x0, x1] × [y0,
// y1] only counted, so that dash patterns keep their phase.
struct Window {
    int64_t x0, y0, x1, y1;
};

template <class Path>
void walk_outline(const EllipseRows& rows, const Window& window, Path& path) {
    const int64_t h = rows.height, mid = rows.mid;
    const int64_t first = std::max<int64_t>(window.y0 - rows.top0, 0);
    const int64_t last = std::min<int64_t>(window.y1 - rows.top0, h - 1);
    if (first > last) return; // nothing of it meets the window
    // The rows in the window and one either side, each worked out once; rows
    // outside the box are empty.
    std::vector<int64_t> rights(size_t(last - first + 3));
    for (int64_t j = first - 1; j <= last + 1; ++j)
        rights[size_t(j - first + 1)] = j < 0 || j >= h ? mid - 1 : rows.right(j);
    auto right = [&](int64_t j) { return rights[size_t(j - first + 1)]; };
    auto left = [&](int64_t j) { return 2 * rows.left0 + rows.width - 1 - right(j); };
    auto empty = [&](int64_t j) { return left(j) > right(j); };
    constexpr int64_t far = std::numeric_limits<int64_t>::max() / 4;
    auto right_of = [&](int64_t j) { return empty(j) ? -far : right(j); };
    auto left_of = [&](int64_t j) { return empty(j) ? far : left(j); };
    // The columns from … to of row j, left to right or back.
    auto run = [&](int64_t j, int64_t from, int64_t to, bool rightwards) {
        const int64_t lo = std::max(from, window.x0), hi = std::min(to, window.x1);
        const int64_t y = rows.top0 + j;
        if (lo > hi) {
            path.skip(to - from + 1);
        } else if (rightwards) {
            path.skip(lo - from);
            for (int64_t x = lo; x <= hi; ++x)
                path.step(x, y);
            path.skip(to - hi);
        } else {
            path.skip(to - hi);
            for (int64_t x = hi; x >= lo; --x)
                path.step(x, y);
            path.skip(lo - from);
        }
    };
    // Right half, top to bottom.
    path.skip(rows.outline_points(0, first - 1, mid - 1));
    for (int64_t j = first; j <= last; ++j) {
        if (empty(j)) continue;
        const int64_t to = right(j);
        const int64_t from =
            std::min(std::max(mid, std::min(right_of(j - 1), right_of(j + 1)) + 1), to);
        run(j, from, to, 2 * j + 1 < h);
    }
    path.skip(rows.outline_points(last + 1, h - 1, mid - 1));
    // Left half, bottom to top.
    const int64_t left_base = rows.width % 2 == 0 ? mid - 1 : mid;
    path.skip(rows.outline_points(last + 1, h - 1, left_base));
    for (int64_t j = last; j >= first; --j) {
        if (empty(j) || left(j) > mid - 1) continue;
        const int64_t from = left(j);
        const int64_t to =
            std::max(std::min(mid - 1, std::max(left_of(j - 1), left_of(j + 1)) - 1), from);
        run(j, from, to, 2 * j + 1 < h);
    }
}

void fill_rows(PixelBuffer& target, const EllipseRows& rows, uint32_t pixel) {
    const int64_t first = std::max<int64_t>(-rows.top0, 0);
    const int64_t last = std::min<int64_t>(target.height() - 1 - rows.top0, rows.height - 1);
    for (int64_t j = first; j <= last; ++j) {
        const int64_t y = rows.top0 + j;
        const int64_t from = std::max<int64_t>(rows.left(j), 0);
        const int64_t to = std::min<int64_t>(rows.right(j) + 1, target.width());
        if (from < to) std::fill(target.row(int(y)) + from, target.row(int(y)) + to, pixel);
    }
}

bool ellipse_box_ok(const Box& box) {
    return !box.empty() && box.right - box.left <= max_ellipse_side &&
           box.bottom - box.top <= max_ellipse_side;
}

} // namespace

void draw_rectangle(PixelBuffer& target, PixelRect rect, const Pen& pen, const Brush& brush,
                    PenBackground background) {
    const Box box(rect);
    if (box.empty()) return;
    if (!brush.hollow) target.fill(rect, brush.pixel);
    if (pen.style == PenStyle::null) return;
    Box path = box;
    if (!frame_path_box(box, pen, path)) {
        target.fill(rect, pen.pixel);
        return;
    }
    // Edges that far out are out of sight either way; only the dash phase
    // along them would differ.
    auto near = [](int64_t v) { return std::clamp(v, -max_line_coordinate, max_line_coordinate); };
    Stroke stroke(target, pen, PenTip::square, background);
    const int64_t l = near(path.left), t = near(path.top), r = near(path.right - 1),
                  b = near(path.bottom - 1);
    if (l == r || t == b) { // a single row or column: one line, both ends drawn
        stroke_line(stroke, l, t, r, b);
        stroke.step(r, b);
        return;
    }
    stroke_line(stroke, l, t, r, t);
    stroke_line(stroke, r, t, r, b);
    stroke_line(stroke, r, b, l, b);
    stroke_line(stroke, l, b, l, t);
}

void fill_ellipse(PixelBuffer& target, PixelRect rect, uint32_t pixel) {
    const Box box(rect);
    if (!ellipse_box_ok(box)) return;
    fill_rows(target, EllipseRows(box), pixel);
}

void draw_ellipse(PixelBuffer& target, PixelRect rect, const Pen& pen, const Brush& brush,
                  PenBackground background) {
    const Box box(rect);
    if (!ellipse_box_ok(box)) return;
    if (!brush.hollow) fill_rows(target, EllipseRows(box), brush.pixel);
    if (pen.style == PenStyle::null) return;
    Box path = box;
    if (!frame_path_box(box, pen, path)) {
        fill_rows(target, EllipseRows(box), pen.pixel);
        return;
    }
    Stroke stroke(target, pen, PenTip::round, background);
    const int64_t reach = stroke.reach();
    walk_outline(EllipseRows(path),
                 {-reach, -reach, target.width() - 1 + reach, target.height() - 1 + reach}, stroke);
}

std::vector<PixelPoint> ellipse_outline(PixelRect rect) {
    const Box box(rect);
    if (!ellipse_box_ok(box)) return {};
    struct Points {
        std::vector<PixelPoint> out;
        void step(int64_t x, int64_t y) { out.push_back({int(x), int(y)}); } // inside the box
        void skip(int64_t) {}
    } points;
    walk_outline(EllipseRows(box), {box.left, box.top, box.right - 1, box.bottom - 1}, points);
    return points.out;
}
