// PNG pictures in memory and on disk, through libpng: 8-bit RGB or RGBA, rows top
// to bottom. Every program of the suite that writes or reads a screenshot uses these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 3;             // 3: R, G, B; 4: R, G, B, A
    std::vector<uint8_t> pixels;  // height rows of width * channels bytes
};

// The PNG file bytes of a picture; empty when the picture is inconsistent
// (no pixels, channels other than 3 or 4, a pixel buffer of the wrong size).
std::vector<uint8_t> encode_png(const PngImage& image);
std::vector<uint8_t> encode_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb);

// Decodes any PNG that libpng reads into 8-bit RGB, or RGBA when it has
// transparency. False with a reason for a malformed file or one larger than
// max_pixels.
bool decode_png(const uint8_t* data, size_t size, PngImage& image, std::string* reason = nullptr,
                uint64_t max_pixels = 1u << 26);

bool write_png_file(const std::string& path, const PngImage& image);
bool read_png_file(const std::string& path, PngImage& image, std::string* reason = nullptr);
