// Rectangles and ellipses drawn in a box whose right and bottom edges are
// excluded: the shape covers columns left … right - 1 and rows top … bottom - 1.
// A caller whose outline includes its right and bottom edge passes right + 1
// and bottom + 1. Empty boxes draw nothing; the brush fills the whole shape
// first, then the pen draws the outline over it.
//
// An ellipse covers the pixels whose centres lie inside the ellipse inscribed
// in the box (so circles touch all four sides of their box); its outline is
// every covered pixel with an uncovered neighbour above, below, left or right.
// Outlines start at the top middle and run clockwise, which is where dash
// patterns start.
#pragma once

#include <vector>

#include "raster/line.h"
#include "raster/pen.h"
#include "raster/pixel_buffer.h"

// Ellipse boxes wider or higher than this draw nothing.
constexpr int max_ellipse_side = 1 << 15;

void draw_rectangle(PixelBuffer& target, PixelRect box, const Pen& pen, const Brush& brush,
                    PenBackground background = {});
void draw_ellipse(PixelBuffer& target, PixelRect box, const Pen& pen, const Brush& brush,
                  PenBackground background = {});
void fill_ellipse(PixelBuffer& target, PixelRect box, uint32_t pixel);

// The outline of the ellipse in a box, in drawing order (empty for boxes that
// draw nothing).
std::vector<PixelPoint> ellipse_outline(PixelRect box);
