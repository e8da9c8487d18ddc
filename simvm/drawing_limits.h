// What a device program can make the simulator hold: no screen, surface or
// picture wider or higher than kLargestSide, and all of them together within
// kPixelBudget pixels (a picture with a mask counts twice). Device screens are
// a few hundred pixels wide, so no program needs more; beyond it the service
// fails as it does when memory is refused.
#pragma once

#include <cstdint>

constexpr int64_t kLargestSide = 4096;
constexpr int64_t kPixelBudget = int64_t(32) << 20; // 128 MiB of 32-bit pixels

// Pixels held now by the screen, the surfaces and the pictures.
int64_t PixelsHeld();
// Whether count more buffers of width × height fit, after freeing the pixels of
// what they replace.
bool PixelsAllowed(int64_t width, int64_t height, int count = 1, int64_t replacing = 0);
