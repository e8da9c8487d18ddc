// Lines that leave out their end point, so that a path of lines drawn one after
// the other paints every corner once.
//
// The pixels of a line from (x0, y0) to (x1, y1): with n the larger of |dx| and
// |dy|, step i = 0 … n - 1 moves one pixel along the longer axis and
// round(i * shorter / n) along the other, halves rounded back towards the start.
// A line of length 0 paints nothing.
#pragma once

#include <cstdint>

#include "raster/pen.h"
#include "raster/pixel_buffer.h"

// Coordinates beyond this (either sign) draw nothing; everything in between is
// clipped to the buffer without walking the invisible part.
constexpr int64_t max_line_coordinate = int64_t(1) << 30;

// Lays the line's pixels on the stroke, end point left out.
void stroke_line(Stroke& stroke, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// Draws one line with the pen, starting the dash pattern at phase; returns the
// phase for a line that continues the path.
int64_t draw_line(PixelBuffer& target, int x0, int y0, int x1, int y1, const Pen& pen,
                  PenBackground background = {}, int64_t phase = 0);

struct PixelPoint {
    int x = 0, y = 0;
};

// Lines through the points in order, the pattern running on from one to the
// next; the last point is left out like a line's end point.
void draw_polyline(PixelBuffer& target, const PixelPoint* points, int count, const Pen& pen,
                   PenBackground background = {});
