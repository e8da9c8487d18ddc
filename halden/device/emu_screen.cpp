/*
 * Keeps the picture as a heap array of three bytes a pixel with rows stored bottom-up, and draws
 * into it through Pixel, which maps top-left coordinates to the stored row and rejects points
 * outside. Create sizes the array and the bitmap info; Show hands both to the installed sink.
 */
#include "halden/device/emu_screen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

EmuScreen::~EmuScreen() {
    delete[] m_pixels;
}

ScreenSink EmuScreen::set_sink(ScreenSink sink) {
    return std::exchange(m_sink, std::move(sink));
}

bool EmuScreen::Create(int width, int height) {
    // The old picture is released and m_info emptied first, so a failed Create leaves a screen
    // that draws nothing and whose Show sends nothing.
    delete[] m_pixels;
    m_pixels = nullptr;
    m_width = width;
    m_height = height;
    m_info = ScreenBitmapInfo{};
    if (width < 1 || width > kMaxScreenSide || height < 1 || height > kMaxScreenSide) return false;
    m_pixels = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 3];
    if (!m_pixels) return false;
    Clear();
    m_info.width = width;
    m_info.height = height;
    return true;
}

void EmuScreen::Clear() {
    FillBox(0, 0, m_width - 1, m_height - 1, m_background);
}

void EmuScreen::FillBox(int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width - 1);
    y1 = std::min(y1, m_height - 1);
    if (!m_pixels || x0 > x1 || y0 > y1) return;
    // The colour word keeps red in its low byte, so this writes blue, green, red, the bitmap's
    // byte order.
    const uint8_t pixel[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    uint8_t* first = Pixel(x0, y0);
    for (int x = x0; x <= x1; ++x)
        std::memcpy(first + size_t(x - x0) * 3, pixel, 3);
    const size_t bytes = size_t(x1 - x0 + 1) * 3;
    // Each further row copies the first row filled, so clearing 160 x 96 takes 160 pixel copies
    // and 95 row copies.
    for (int y = y0 + 1; y <= y1; ++y)
        std::memcpy(Pixel(x0, y), first, bytes);
}

uint8_t* EmuScreen::Pixel(int x, int y) const {
    // Unsigned compares reject negative coordinates too.
    if (!m_pixels || unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return nullptr;
    // Row y from the top is stored at row height-1-y; on 160 x 96, (0, 0) starts at byte 95 * 160
    // * 3 = 45600.
    return m_pixels + ((size_t(m_height - 1 - y) * size_t(m_width)) + size_t(x)) * 3;
}

void EmuScreen::PutPixel(int x, int y, uint32_t colour) {
    uint8_t* p = Pixel(x, y);
    if (!p) return;
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

bool EmuScreen::IsInk(int x, int y) const {
    const uint8_t* p = Pixel(x, y);
    return p && p[0] == uint8_t(m_ink >> 16) && p[1] == uint8_t(m_ink >> 8) &&
           p[2] == uint8_t(m_ink);
}

void EmuScreen::Show(int x, int y) const {
    if (m_sink && m_pixels) m_sink(x, y, m_info, m_pixels);
}
