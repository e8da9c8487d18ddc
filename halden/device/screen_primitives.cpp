// Points, lines, rectangles, circles and pictures. The shapes follow the device's
// own rules exactly, quirks included: the circle is a polygon through key points,
// and vertical and horizontal lines refuse column 159.
#include "halden/device/screen_primitives.h"

#include "halden/device/emu_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

EmuScreen* g_screen = nullptr;

void scr_point(uint8_t x, uint8_t y, uint8_t on) {
    if (!g_screen) return;
    if (on)
        g_screen->PutInk(x, y);
    else
        g_screen->PutPixel(x, y, g_screen->Background());
}

bool scr_test(uint8_t x, uint8_t y) {
    return g_screen && g_screen->IsInk(x, y);
}

void scr_vline(uint8_t x, uint8_t y0, uint8_t y1, uint8_t on) {
    if (x >= 159 || std::max(y0, y1) >= 96) return;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        scr_point(x, uint8_t(y), on);
}

void scr_hline(uint8_t y, uint8_t x0, uint8_t x1, uint8_t on) {
    if (y >= 96 || std::max(x0, x1) >= 159) return;
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        scr_point(uint8_t(x), y, on);
}

void scr_line(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t on) {
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x0 == x1) return scr_vline(x0, y0, y1, on);
    if (y0 == y1) return scr_hline(y0, x0, x1, on);
    int dx = x1 - x0, dy = y1 - y0;
    // Adding half the divisor with the quotient's sign before the truncating division
    // rounds every offset to the nearest pixel, halves away from zero.
    if (dx > std::abs(dy)) {
        int s = dy < 0 ? -(dx / 2) : dx / 2;
        for (int x = x0; x <= x1; ++x)
            scr_point(uint8_t(x), uint8_t(y0 + (dy * (x - x0) + s) / dx), on);
    } else {
        int h = dy / 2;
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            scr_point(uint8_t(x0 + (dx * (y - y0) + h) / dy), uint8_t(y), on);
    }
}

void scr_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t on) {
    if (x0 > x1 || y0 > y1) return;
    scr_line(x0, y0, x1, y0, on);
    scr_line(x1, y0, x1, y1, on);
    scr_line(x0, y1, x1, y1, on);
    scr_line(x0, y0, x0, y1, on);
}

void scr_fill_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
    for (int y = y0; y <= y1; ++y)
        scr_hline(uint8_t(y), x0, x1, 1);
}

namespace {

// Calls paint(x, y) for every pixel of the rectangle, row by row.
template <class Paint>
void for_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, Paint paint) {
    if (x0 > x1 || y0 > y1) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            paint(uint8_t(x), uint8_t(y));
}

int isqrt_floor(int n) {
    return int(std::floor(std::sqrt(double(n))));
}

} // namespace

void scr_clear_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
    if (g_screen) g_screen->FillBox(x0, y0, x1, y1, g_screen->Background());
}

void scr_invert_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
    for_box(x0, y0, x1, y1, [](uint8_t x, uint8_t y) { scr_point(x, y, !scr_test(x, y)); });
}

void scr_circle(uint8_t cx, uint8_t cy, uint8_t r, uint8_t on) {
    if (cx - r < 0 || cx + r >= 159 || cy - r < 0 || cy + r >= 96) return;
    // Key points of the upper left quarter, where the height above the centre has
    // grown by two or more, joined by lines and mirrored into the other quarters.
    int px = cx - r, ph = 0;
    for (int x = cx - r; x <= cx; ++x) {
        int d = cx - x;
        int h = isqrt_floor(r * r - d * d);
        if (h <= ph + 1) continue;
        int mx = 2 * cx - x, mpx = 2 * cx - px;
        scr_line(uint8_t(px), uint8_t(cy - ph), uint8_t(x), uint8_t(cy - h), on);
        scr_line(uint8_t(px), uint8_t(cy + ph), uint8_t(x), uint8_t(cy + h), on);
        scr_line(uint8_t(mpx), uint8_t(cy - ph), uint8_t(mx), uint8_t(cy - h), on);
        scr_line(uint8_t(mpx), uint8_t(cy + ph), uint8_t(mx), uint8_t(cy + h), on);
        px = x;
        ph = h;
    }
    // Larger circles' last key point falls short of the top: close it flat.
    if (r > 5) {
        scr_line(uint8_t(cx - 1), uint8_t(cy - r), uint8_t(cx + 1), uint8_t(cy - r), on);
        scr_line(uint8_t(cx - 1), uint8_t(cy + r), uint8_t(cx + 1), uint8_t(cy + r), on);
    }
}

void scr_disc(uint8_t cx, uint8_t cy, uint8_t r) {
    if (cx - r < 0 || cx + r > 158 || cy - r < 0 || cy + r > 95) return;
    for (int y = cy - r + 1; y <= cy; ++y) {
        int d = cy - y;
        int h = isqrt_floor(r * r - d * d);
        scr_line(uint8_t(cx - h), uint8_t(y), uint8_t(cx + h), uint8_t(y), 1);
        scr_line(uint8_t(cx - h), uint8_t(2 * cy - y), uint8_t(cx + h), uint8_t(2 * cy - y), 1);
    }
    if (r > 5) {
        scr_line(uint8_t(cx - 2), uint8_t(cy - r), uint8_t(cx + 2), uint8_t(cy - r), 1);
        scr_line(uint8_t(cx - 2), uint8_t(cy + r), uint8_t(cx + 2), uint8_t(cy + r), 1);
        scr_line(uint8_t(cx - r), uint8_t(cy - 2), uint8_t(cx - r), uint8_t(cy + 2), 1);
        scr_line(uint8_t(cx + r), uint8_t(cy - 2), uint8_t(cx + r), uint8_t(cy + 2), 1);
    }
}

void scr_bitmap(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, const uint8_t* data, size_t size) {
    if (x1 < x0 || y1 < y0 || !data) return;
    constexpr size_t kHeader = 12;
    int w = x1 - x0, h = y1 - y0;
    size_t row_bytes = size_t(w + 7) / 8;
    for (int r = 0; r < h; ++r)
        for (int i = 0; 8 * i < w; ++i) {
            size_t at = kHeader + size_t(r) * row_bytes + size_t(i);
            uint8_t bits = at < size ? data[at] : 0;
            for (int m = 0; m < 8 && 8 * i + m < w; ++m)
                scr_point(uint8_t(x0 + 8 * i + m), uint8_t(y0 + r), (bits >> (7 - m)) & 1);
        }
}

void scr_erase_line(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
    scr_line(x0, y0, x1, y1, 0);
}

void scr_erase_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
    scr_box(x0, y0, x1, y1, 0);
}

void scr_erase_circle(uint8_t cx, uint8_t cy, uint8_t r) {
    scr_circle(cx, cy, r, 0);
}
