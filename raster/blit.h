// Block copies between pixel buffers, and the transparent drawing of a picture
// through a mask: the mask is white (0x00FFFFFF) where the picture is
// transparent and black elsewhere, and the picture black where it is
// transparent, so that target AND mask, then OR picture, keeps the target under
// the transparent pixels and shows the picture everywhere else.
#pragma once

#include "raster/pixel_buffer.h"

enum class RasterOp { source_copy, source_and, source_or };

// Combines the part of source inside from with the target at (x, y). Both
// rectangles are clipped to their buffers; source and target may be the same
// buffer, overlapping areas included.
void blit(PixelBuffer& target, int x, int y, const PixelBuffer& source, PixelRect from,
          RasterOp op = RasterOp::source_copy);

// Turns every pixel of the key colour in picture black and returns the mask of
// those pixels (see above).
PixelBuffer cut_transparency_mask(PixelBuffer& picture, uint32_t key_pixel);

// The two copies of transparent drawing: target AND mask, then OR picture.
void draw_masked(PixelBuffer& target, int x, int y, const PixelBuffer& picture,
                 const PixelBuffer& mask, PixelRect from);
