/*
 * Lays lines on a Stroke one step at a time along the longer axis, rounding the shorter one, with
 * the end point left out. stroke_line does not walk the steps that cannot reach the buffer. It
 * still counts them with skip, so the dash phase ends as if every step had been taken. draw_line
 * and draw_polyline build a round-tipped Stroke, and the polyline shares one stroke so the pattern
 * runs on.
 */
#include "raster/line.h"

#include <algorithm>
#include <cstdlib>

void stroke_line(Stroke& stroke, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Out-of-range lines return without moving the phase.
    for (int64_t v : {x0, y0, x1, y1})
        if (v > max_line_coordinate || v < -max_line_coordinate) return;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    // a: the longer axis, b: the shorter one.
    const int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    const int64_t da = std::llabs(x_major ? dx : dy), db = std::llabs(x_major ? dy : dx);
    const int64_t sa = (x_major ? dx : dy) < 0 ? -1 : 1, sb = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t n = da;
    // A zero-length line also leaves the phase alone.
    if (n == 0) return;

    // Only the steps whose longer coordinate lies within the tip's reach of the
    // buffer can paint anything.
    const int64_t reach = stroke.reach();
    const int64_t size = x_major ? stroke.target().width() : stroke.target().height();
    int64_t first, last; // steps, inclusive
    // Step i puts the longer coordinate at a0 + sa·i, and solving for the tip's reach gives the
    // visible steps. For example, sa = 1, a0 = -100, reach 2 and size 50 give first 98 and last
    // 151.
    if (sa > 0) {
        first = -reach - a0;
        last = size - 1 + reach - a0;
    } else {
        first = a0 - (size - 1 + reach);
        last = a0 + reach;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n - 1);
    if (first > last) {
        stroke.skip(n);
        return;
    }
    stroke.skip(first);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t a = a0 + sa * i;
        // This is i·db/da rounded to the nearest value, with halves going down. For example, da 4,
        // db 1 and i 2 give (4 + 3) / 8 = 0.
        const int64_t b = b0 + sb * ((2 * i * db + da - 1) / (2 * da));
        if (x_major)
            stroke.step(a, b);
        else
            stroke.step(b, a);
    }
    // The skips and steps add up to n, so the phase always moves on by the line's length.
    stroke.skip(n - 1 - last);
}

int64_t draw_line(PixelBuffer& target, int x0, int y0, int x1, int y1, const Pen& pen,
                  PenBackground background, int64_t phase) {
    Stroke stroke(target, pen, PenTip::round, background, phase);
    stroke_line(stroke, x0, y0, x1, y1);
    return stroke.phase();
}

void draw_polyline(PixelBuffer& target, const PixelPoint* points, int count, const Pen& pen,
                   PenBackground background) {
    Stroke stroke(target, pen, PenTip::round, background);
    for (int i = 1; i < count; ++i)
        stroke_line(stroke, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}
