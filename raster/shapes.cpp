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

struct Point {
    int64_t x, y;
};

uint64_t isqrt(uint64_t v) {
    uint64_t r = uint64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The covered columns of each row of an ellipse box; a row with left > right
// is empty.
struct EllipseRows {
    int64_t left0, top0, width, height;
    std::vector<int64_t> left, right;

    explicit EllipseRows(const Box& box)
        : left0(box.left), top0(box.top), width(box.right - box.left),
          height(box.bottom - box.top) {
        left.resize(size_t(height));
        right.resize(size_t(height));
        // In coordinates doubled around the box centre, X = 2(x - left) + 1 - W:
        // covered when X² H² + Y² W² <= W² H².
        const int64_t w2 = width * width, h2 = height * height;
        for (int64_t j = 0; j < height; ++j) {
            const int64_t y = 2 * j + 1 - height;
            int64_t x = int64_t(isqrt(uint64_t(w2 * (h2 - y * y) / h2)));
            if ((x + width - 1) % 2 != 0) --x; // X has the parity of W - 1
            if (x < 0) {
                left[size_t(j)] = left0 + 1;
                right[size_t(j)] = left0;
                continue;
            }
            right[size_t(j)] = left0 + (x + width - 1) / 2;
            left[size_t(j)] = left0 + (width - 1 - x) / 2;
        }
    }
    bool empty(int64_t j) const { return left[size_t(j)] > right[size_t(j)]; }
};

std::vector<Point> outline_of(const EllipseRows& rows) {
    std::vector<Point> path;
    auto step = [&](int64_t x, int64_t y) { path.push_back({x, y}); };
    const int64_t h = rows.height;
    const int64_t mid = rows.left0 + rows.width / 2; // first column of the right half
    constexpr int64_t far = std::numeric_limits<int64_t>::max() / 4;
    auto right_of = [&](int64_t j) {
        return j < 0 || j >= h || rows.empty(j) ? -far : rows.right[size_t(j)];
    };
    auto left_of = [&](int64_t j) {
        return j < 0 || j >= h || rows.empty(j) ? far : rows.left[size_t(j)];
    };
    // Right half, top to bottom.
    for (int64_t j = 0; j < h; ++j) {
        if (rows.empty(j)) continue;
        const int64_t to = rows.right[size_t(j)];
        const int64_t from =
            std::min(std::max(mid, std::min(right_of(j - 1), right_of(j + 1)) + 1), to);
        const int64_t y = rows.top0 + j;
        if (2 * j + 1 < h) {
            for (int64_t x = from; x <= to; ++x)
                step(x, y);
        } else {
            for (int64_t x = to; x >= from; --x)
                step(x, y);
        }
    }
    // Left half, bottom to top.
    for (int64_t j = h - 1; j >= 0; --j) {
        if (rows.empty(j) || rows.left[size_t(j)] > mid - 1) continue;
        const int64_t from = rows.left[size_t(j)];
        const int64_t to =
            std::max(std::min(mid - 1, std::max(left_of(j - 1), left_of(j + 1)) - 1), from);
        const int64_t y = rows.top0 + j;
        if (2 * j + 1 >= h) {
            for (int64_t x = to; x >= from; --x)
                step(x, y);
        } else {
            for (int64_t x = from; x <= to; ++x)
                step(x, y);
        }
    }
    return path;
}

void fill_rows(PixelBuffer& target, const EllipseRows& rows, uint32_t pixel) {
    for (int64_t j = 0; j < rows.height; ++j) {
        const int64_t y = rows.top0 + j;
        if (y < 0 || y >= target.height() || rows.empty(j)) continue;
        const int64_t from = std::max<int64_t>(rows.left[size_t(j)], 0);
        const int64_t to = std::min<int64_t>(rows.right[size_t(j)] + 1, target.width());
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
    for (const Point& p : outline_of(EllipseRows(path)))
        stroke.step(p.x, p.y);
}

std::vector<PixelPoint> ellipse_outline(PixelRect rect) {
    const Box box(rect);
    if (!ellipse_box_ok(box)) return {};
    std::vector<PixelPoint> out;
    for (const Point& p : outline_of(EllipseRows(box)))
        out.push_back({int(p.x), int(p.y)}); // inside the box, so inside int
    return out;
}
