// Small test pictures as device programs find them: 24-bit bitmap files and
// resource libraries of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A bottom-up 24-bit bitmap file of the pixels (0x00RRGGBB, rows top first).
std::vector<uint8_t> BitmapFile(int width, int height, const std::vector<uint32_t>& pixels);
// A resource library: the count, the offset table, a directory of 32 bytes a
// picture, then each bitmap file behind its length.
std::vector<uint8_t> ResourceLibrary(const std::vector<std::vector<uint8_t>>& bitmaps);
