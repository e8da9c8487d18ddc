// A 24-bit Windows bitmap file of our own making: how pictures that arrive in
// other formats enter a library, which keeps bitmap files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// pixels: width * height values 0x00RRGGBB, top row first. Empty for an empty or
// oversized picture.
std::vector<uint8_t> encode_bmp24(int width, int height, const uint32_t* pixels);
