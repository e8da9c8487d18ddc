// Decodes 1,000 bitmap files of 320 x 240 pixels at 24 bits and prints the
// time taken and the pictures decoded per second.
//   image_decode_bench [COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/bitmap_decoder.h"
#include "image/tests/bitmap_writer.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int width = 320, height = 240;
    // Each pixel's colour is derived from its index and masked to 24 bits, so the picture is not
    // one flat colour.
    std::vector<uint32_t> colours(size_t(width) * height);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // The file is encoded once and decoded count times, so only decoding is timed.
    const std::vector<uint8_t> file = write_bmp(BmpLayout(40, 24), width, height, colours);

    // out and reason are reused in every round.
    DecodedBitmap out;
    std::string reason;
    uint64_t check = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!decode_bitmap(file.data(), file.size(), out, reason)) {
            std::fprintf(stderr, "decode failed: %s\n", reason.c_str());
            return 1;
        }
        // Adding one pixel per round, at an index that walks through the picture, uses each
        // decode's result. For example, round 5 adds pixel 5.
        check += out.pixels[size_t(i) % out.pixels.size()];
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d pictures of %d x %d x 24 bits in %.3f s: %.0f pictures/s (check %llu)\n", count,
                width, height, seconds, count / seconds, (unsigned long long)check);
    return 0;
}
