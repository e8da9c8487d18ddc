// The LCD companion's side of the link, without Qt: the geometry simvm
// announces, the shared frame it draws into, and what the user's input becomes.
// Everything simvm sends is checked before it is used.
#pragma once

#include "platform/shared_memory.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kFrameReadyMessage = 1126;
constexpr uint32_t kCopyDataMessage = 74;
constexpr uint32_t kCloseMessage = 16;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kLeftButtonDown = 513;
constexpr uint32_t kLeftButtonUp = 514;
constexpr uint32_t kLeftButtonDoubleClick = 515;
constexpr uint32_t kImeCharacter = 1128;
constexpr int kLargestSide = 4096;

struct LcdGeometry {
    int Width = 320;
    int Height = 240;
    size_t FrameSize() const { return size_t(Width) * size_t(Height) * 4; }
};

bool ValidGeometry(int width, int height);
// The screen record of a copy-data message (tag 1, 32 bytes: width, height,
// bits per pixel, frame size, handles). False for anything else, or a size the
// companion will not show (only 32 bits per pixel, the frame size matching).
bool ParseScreenRecord(uint32_t tag, const std::vector<uint8_t>& data, LcdGeometry& geometry);

class LcdFrame {
public:
    // Opens the shared block for the geometry (closing the previous one).
    bool Open(const LcdGeometry& geometry);
    // The frame as 0xFFRRGGBB pixels, rows top to bottom; false when no block
    // is open (the pixels stay as they were).
    bool Take(std::vector<uint32_t>& pixels);
    // The same into room for Width * Height pixels.
    bool Take(uint32_t* pixels);
    const LcdGeometry& Geometry() const { return m_geometry; }

private:
    LcdGeometry m_geometry;
    SharedMemory m_block;
};

// lParam of a mouse message: y * 65536 + x in LCD pixels, from window pixels at
// a zoom; positions outside the LCD are held at its edges.
uint32_t MouseLParam(int x, int y, int zoom, const LcdGeometry& geometry);
// The GB2312 bytes of typed text; characters GB2312 lacks are left out.
std::vector<uint8_t> TypedBytes(const std::string& utf8);
