// Draws shapes, lines and copies described by arbitrary bytes on small buffers:
// nothing may be written outside a buffer, whatever the coordinates.
#include <cstdlib>
#include <cstring>

#include "raster/blit.h"
#include "raster/line.h"
#include "raster/shapes.h"

namespace {

// Hands out the input as 32-bit values, four bytes at a time.
struct Reader {
    const uint8_t* p;
    size_t left;
    int32_t next() {
        uint32_t v = 0;
        // Near the end, only the bytes left are copied and the rest of v stays zero. Once nothing
        // is left, v is 0, so every further value is 0 % 80 - 20 = -20.
        size_t n = std::min<size_t>(left, 4);
        std::memcpy(&v, p, n);
        p += n;
        left -= n;
        // Mostly small numbers, sometimes anything.
        return (v & 0x80000000u) ? int32_t(v) : int32_t(v % 80) - 20;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    PixelBuffer a(23, 17), b(9, 31);
    // A single step may read past the end, and those reads yield -20. The loop stops only once the
    // bytes are used up.
    while (in.left > 0) {
        const int32_t op = in.next();
        // The width may come out negative, for example -20 % 40 = -20.
        Pen pen{pen_style_from_number(in.next() & 7), in.next() % 40, 0x00FFFFFF};
        PenBackground background{(in.next() & 1) != 0, 0x000000FF};
        Brush brush{(in.next() & 1) != 0, 0x00FF0000};
        // Bit 3 of op picks the target buffer, bit 4 picks the blit source, and the low three bits
        // pick the drawing. Values 4 to 7 all fill.
        PixelBuffer& target = (op & 8) ? a : b;
        PixelRect box{in.next(), in.next(), in.next(), in.next()};
        switch (op & 7) {
        case 0:
            draw_line(target, box.left, box.top, box.right, box.bottom, pen, background);
            break;
        case 1:
            draw_rectangle(target, box, pen, brush, background);
            break;
        case 2:
            draw_ellipse(target, box, pen, brush, background);
            break;
        case 3:
            // Taking abs of the remainder keeps the raster op within 0 to 2, even when the value
            // read is negative.
            blit(target, in.next(), in.next(), (op & 16) ? a : b, box,
                 RasterOp(std::abs(in.next() % 3)));
            break;
        default:
            target.fill(box, 0x00123456);
            break;
        }
    }
    return 0;
}
