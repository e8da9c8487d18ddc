// Pens, brushes and the stroke that lays a pen along a path of pixels.
//
// Styles follow the pen style numbers device programs use (0 solid … 6 inside
// frame). The dash patterns, in pixels along the path, always starting with a
// drawn run:
//   dash           6 on, 2 off
//   dot            1 on, 1 off
//   dash-dot       6 on, 2 off, 1 on, 2 off
//   dash-dot-dot   6 on, 2 off, 1 on, 2 off, 1 on, 2 off
// A pen w pixels wide stretches every run to w times its length. The pattern
// runs on along a whole outline and, when the caller passes the phase on, from
// one line of a path to the next.
//
// A pen w pixels wide stamps its tip on every drawn pixel of the path: a round
// tip for lines and ellipses, a square one for rectangles (square corners). The
// tip covers the offsets -(w-1)/2 … w/2 around the path pixel, so even widths
// lean right and down; the round tip keeps the offsets (dx, dy) with
// (2dx - c)² + (2dy - c)² <= w², c = w/2 - (w-1)/2 (its centre, doubled).
//
// A 1-pixel pen with an opaque background paints its gaps in the background
// colour; wider pens leave gaps alone. Inside frame draws like solid except
// that rectangles and ellipses keep a wide pen inside their box.
#pragma once

#include <cstdint>

#include "raster/pixel_buffer.h"

enum class PenStyle : int {
    solid = 0,
    dash = 1,
    dot = 2,
    dash_dot = 3,
    dash_dot_dot = 4,
    null = 5,
    inside_frame = 6,
};

// A style number as device programs give it; unknown numbers draw solid.
PenStyle pen_style_from_number(int number);

struct Pen {
    PenStyle style = PenStyle::solid;
    int width = 1;      // 1 … max_width; other values are taken as the nearest
    uint32_t pixel = 0; // 0x00RRGGBB, as in PixelBuffer

    static constexpr int max_width = 255;
};

// What the gaps of a styled 1-pixel pen show.
struct PenBackground {
    bool opaque = false;
    uint32_t pixel = 0x00FFFFFF;
};

struct Brush {
    bool hollow = true; // a hollow brush fills nothing
    uint32_t pixel = 0;

    static Brush solid(uint32_t pixel) { return Brush{false, pixel}; }
};

enum class PenTip { round, square };

// Whether the pixel at this phase of the path is drawn (true) or a gap.
bool pen_draws_at(PenStyle style, int width, int64_t phase);

// Lays a pen along a path, one pixel after the other, counting the phase of the
// dash pattern. Everything it paints is clipped to the buffer.
class Stroke {
public:
    Stroke(PixelBuffer& target, const Pen& pen, PenTip tip, PenBackground background = {},
           int64_t phase = 0);

    // The next pixel of the path.
    void step(int64_t x, int64_t y);
    // Moves the phase on past pixels that cannot touch the buffer.
    void skip(int64_t count) { phase_ += count; }
    int64_t phase() const { return phase_; }
    // How far a tip reaches beyond its path pixel, at most.
    int reach() const { return reach_; }
    const PixelBuffer& target() const { return target_; }

private:
    void stamp(int64_t x, int64_t y, uint32_t pixel);

    PixelBuffer& target_;
    Pen pen_;
    PenTip tip_;
    PenBackground background_;
    int64_t phase_;
    int low_, high_, reach_;
    int tip_left_[Pen::max_width], tip_right_[Pen::max_width]; // columns of each tip row
};

// The offsets -(w-1)/2 … w/2 a tip of width w covers, and of those the columns
// of the round tip in row dy.
void tip_extent(int width, int& low, int& high);
void round_tip_row(int width, int dy, int& left, int& right);
