// Draws circles of growing radius across a 320 x 240 screen, the way a device
// program's circle service does (1-pixel pens, solid and dashed), and prints the
// time per circle for each radius: the cost should follow what meets the screen,
// not the radius.
//   ellipse_bench [COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "raster/shapes.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    PixelBuffer screen(320, 240);
    for (int r : {50, 500, 5000, 16000}) {
        for (PenStyle style : {PenStyle::solid, PenStyle::dash}) {
            const Pen pen{style, 1, 0xFFFFFF};
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                // The centre wanders so that the outline crosses the screen.
                const int cx = 160 + (i % 7) * 3, cy = 120 + r - 60 + (i % 5);
                draw_ellipse(screen, {cx - r, cy - r, cx + r, cy + r}, pen, Brush{});
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("radius %5d, %-6s: %8.2f us a circle\n", r,
                        style == PenStyle::solid ? "solid" : "dashed", seconds * 1e6 / count);
        }
    }
    return 0;
}
