// A small PNG encoder: 8-bit RGB pictures in zlib stored blocks (no compression).
#pragma once

#include <cstdint>
#include <vector>

// rgb: height rows of width pixels, top row first, three bytes a pixel.
std::vector<uint8_t> encode_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb);
