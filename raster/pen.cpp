/*
 * Decides which path pixels a styled pen draws and what its tip covers, and stamps that tip
 * through Stroke. pen_draws_at places a phase within the dash pattern scaled by the width.
 * Stroke's constructor tabulates the tip's columns once with tip_extent and round_tip_row, so
 * stamp only fills spans. step moves the phase on for every path pixel, drawn or not.
 */
#include "raster/pen.h"

#include <algorithm>
#include <array>

namespace {

struct Pattern {
    std::array<int, 6> runs; // on, off, on, off, …
    int count;
    int length;
};

// count is the number of runs used, and length is their sum.
constexpr Pattern dash{{6, 2}, 2, 8};
constexpr Pattern dot{{1, 1}, 2, 2};
constexpr Pattern dash_dot{{6, 2, 1, 2}, 4, 11};
constexpr Pattern dash_dot_dot{{6, 2, 1, 2, 1, 2}, 6, 14};

const Pattern* pattern_of(PenStyle style) {
    switch (style) {
    case PenStyle::dash:
        return &dash;
    case PenStyle::dot:
        return &dot;
    case PenStyle::dash_dot:
        return &dash_dot;
    case PenStyle::dash_dot_dot:
        return &dash_dot_dot;
    default:
        return nullptr;
    }
}

int clamp_width(int width) {
    return std::clamp(width, 1, Pen::max_width);
}

} // namespace

PenStyle pen_style_from_number(int number) {
    // Numbers outside 0…6 become solid.
    if (number < 0 || number > 6) return PenStyle::solid;
    return PenStyle(number);
}

bool pen_draws_at(PenStyle style, int width, int64_t phase) {
    if (style == PenStyle::null) return false;
    const Pattern* p = pattern_of(style);
    // Solid and inside_frame have no pattern, so every pixel is drawn.
    if (!p) return true;
    const int64_t w = clamp_width(width);
    // Runs scale by the width. With dash at width 2, the period is 16, and phase 13 falls 1 pixel
    // into the off run (13 - 12), so it is a gap.
    int64_t at = phase % (p->length * w);
    // % keeps the sign of the phase, so a negative phase is wrapped into range here.
    if (at < 0) at += p->length * w;
    for (int i = 0; i < p->count; ++i) {
        at -= p->runs[size_t(i)] * w;
        if (at < 0) return i % 2 == 0;
    }
    return true;
}

void tip_extent(int width, int& low, int& high) {
    width = clamp_width(width);
    // Width 4 gives low -1 and high 2, and odd widths are symmetric.
    low = -(width - 1) / 2;
    high = width / 2;
}

void round_tip_row(int width, int dy, int& left, int& right) {
    width = clamp_width(width);
    int low, high;
    tip_extent(width, low, high);
    // c is 1 for even widths and 0 for odd ones.
    const int c = low + high; // the centre, doubled
    const int ry = 2 * dy - c;
    // The columns start crossed, so a row with nothing covered comes out empty (left > right).
    left = high + 1;
    right = low - 1;
    for (int dx = low; dx <= high; ++dx) {
        const int rx = 2 * dx - c;
        // For width 4, row dy = -1 gives ry = -3. Columns 0 and 1 pass (1 + 9 <= 16), while -1 and
        // 2 fail (18), so that row covers 0…1.
        if (rx * rx + ry * ry <= width * width) {
            left = std::min(left, dx);
            right = std::max(right, dx);
        }
    }
}

Stroke::Stroke(PixelBuffer& target, const Pen& pen, PenTip tip, PenBackground background,
               int64_t phase)
    : target_(target), pen_(pen), tip_(tip), background_(background), phase_(phase) {
    pen_.width = clamp_width(pen_.width);
    tip_extent(pen_.width, low_, high_);
    // reach is the larger side, for callers that clip symmetrically.
    reach_ = std::max(-low_, high_);
    for (int dy = low_; dy <= high_; ++dy) {
        // dy - low_ runs 0…width-1, which stays within max_width.
        int& left = tip_left_[dy - low_];
        int& right = tip_right_[dy - low_];
        left = low_;
        right = high_;
        if (tip_ == PenTip::round) round_tip_row(pen_.width, dy, left, right);
    }
}

void Stroke::step(int64_t x, int64_t y) {
    // The phase moves on before any check, so gaps and null pens still count pixels.
    const int64_t phase = phase_++;
    if (pen_.style == PenStyle::null) return;
    if (pen_draws_at(pen_.style, pen_.width, phase))
        stamp(x, y, pen_.pixel);
    else if (background_.opaque && pen_.width == 1)
        stamp(x, y, background_.pixel);
}

void Stroke::stamp(int64_t x, int64_t y, uint32_t pixel) {
    // A 1-pixel pen writes one clipped pixel.
    if (pen_.width == 1) {
        if (x >= 0 && y >= 0 && x < target_.width() && y < target_.height())
            target_.row(int(y))[x] = pixel;
        return;
    }
    for (int dy = low_; dy <= high_; ++dy) {
        const int64_t row = y + dy;
        if (row < 0 || row >= target_.height()) continue;
        // Each tip row's span is cut to the buffer's columns, and rows outside it are skipped.
        const int64_t from = std::max<int64_t>(x + tip_left_[dy - low_], 0);
        const int64_t to = std::min<int64_t>(x + tip_right_[dy - low_] + 1, target_.width());
        if (from < to) std::fill(target_.row(int(row)) + from, target_.row(int(row)) + to, pixel);
    }
}
