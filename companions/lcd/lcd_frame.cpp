/*
 * Checks the screen record simvm announces, maps the shared frame it draws into and copies it out
 * as opaque pixels. It also turns window mouse positions and typed text into the values sent back.
 * ParseScreenRecord yields a geometry for LcdFrame::Open, and each Take first opens the block with
 * the stored geometry if none is open yet.
 */
#include "companions/lcd/lcd_frame.h"

#include "platform/gb2312.h"

#include <algorithm>
#include <cstring>

bool ValidGeometry(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

bool ParseScreenRecord(uint32_t tag, const std::vector<uint8_t>& data, LcdGeometry& geometry) {
    // The record holds four 32-bit words and then bytes that are not read. The first two words
    // must be a valid size, the third must be 32, and the fourth must be exactly width * height *
    // 4 (307200 for 320 x 240).
    if (tag != 1 || data.size() != 32) return false;
    int32_t words[4];
    std::memcpy(words, data.data(), sizeof words);
    if (!ValidGeometry(words[0], words[1]) || words[2] != 32) return false;
    LcdGeometry g{words[0], words[1]};
    if (size_t(uint32_t(words[3])) != g.FrameSize()) return false;
    // geometry is written only after every check has passed, so a rejected record leaves the
    // caller's value as it was.
    geometry = g;
    return true;
}

bool LcdFrame::Open(const LcdGeometry& geometry) {
    m_geometry = geometry;
    return m_block.open("共享内存", geometry.FrameSize());
}

bool LcdFrame::Take(std::vector<uint32_t>& pixels) {
    if (!m_block.data() && !Open(m_geometry)) return false;
    pixels.resize(size_t(m_geometry.Width) * size_t(m_geometry.Height));
    return Take(pixels.data());
}

bool LcdFrame::Take(uint32_t* pixels) {
    if (!m_block.data() && !Open(m_geometry)) return false;
    const size_t count = size_t(m_geometry.Width) * size_t(m_geometry.Height);
    std::memcpy(pixels, m_block.data(), count * 4);
    // The fourth byte is unused in the frame and opaque for the window.
    for (size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
    return true;
}

uint32_t MouseLParam(int x, int y, int zoom, const LcdGeometry& geometry) {
    if (zoom < 1) zoom = 1;
    // Window pixels are divided by the zoom and then held at the LCD's edges. At zoom 2 on a 320 x
    // 240 LCD, window point (700, 10) becomes x 319, y 5, giving 5 * 65536 + 319.
    const int lx = std::clamp(x / zoom, 0, geometry.Width - 1);
    const int ly = std::clamp(y / zoom, 0, geometry.Height - 1);
    return uint32_t(ly) << 16 | uint32_t(lx);
}

std::vector<uint8_t> TypedBytes(const std::string& utf8) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The length comes from the UTF-8 lead byte and is cut at the string's end. A piece that
        // fails conversion adds nothing but is still skipped.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        length = std::min(length, utf8.size() - i);
        std::string gb;
        if (utf8_to_gb2312(utf8.substr(i, length), gb))
            bytes.insert(bytes.end(), gb.begin(), gb.end());
        i += length;
    }
    return bytes;
}
