// The device's screen as halden shows it: a 160 x 96 picture in which every pixel is
// ink or background, kept as a bottom-up 24-bit bitmap (blue, green, red) so that
// the window can copy it as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Colours are 32-bit colour words: red in bits 0-7, green 8-15, blue 16-23.
constexpr uint32_t make_colour(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 96;
constexpr uint32_t kScreenBackground = make_colour(0xA7, 0xA7, 0x54);
// Largest side Create accepts; the screen is always 160 x 96.
constexpr int kMaxScreenSide = 4096;

// Description of the picture for the copy: a bitmap information header with the
// height positive (rows run bottom-up), one plane, 24 bits a pixel, no compression.
struct ScreenBitmapInfo {
    uint32_t header_size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bit_count = 24;
    uint32_t compression = 0;
    uint32_t colour_table_entry = 0;
};

// Where Show copies the picture: the dialog's window, which installs it with
// set_sink; tests record what they receive. pixels: info.height rows of
// info.width pixels, bottom row first, three bytes a pixel (blue, green, red); to
// be drawn 1:1 with its top-left corner at (x, y).
using ScreenSink =
    std::function<void(int x, int y, const ScreenBitmapInfo& info, const uint8_t* pixels)>;

class EmuScreen {
public:
    EmuScreen() = default;
    virtual ~EmuScreen();
    EmuScreen(const EmuScreen&) = delete;
    EmuScreen& operator=(const EmuScreen&) = delete;

    // Allocates the picture and paints it with the background. False when the size
    // is not 1..kMaxScreenSide or memory is short; the screen then draws nothing.
    bool Create(int width, int height);
    // Installs the sink of Show and returns the previous one (empty: Show does nothing).
    ScreenSink set_sink(ScreenSink sink);
    void Clear();
    // Pixels outside the picture are ignored.
    void PutPixel(int x, int y, uint32_t colour);
    void PutInk(int x, int y) { PutPixel(x, y, m_ink); }
    // Every pixel from (x0, y0) to (x1, y1), both included, that lies inside the
    // picture; row by row, so that clearing the screen costs a few copies.
    void FillBox(int x0, int y0, int x1, int y1, uint32_t colour);
    // True when the pixel's three bytes are those of the ink colour; false outside.
    bool IsInk(int x, int y) const;
    // Hands the whole picture to the sink.
    void Show(int x, int y) const;
    void SetInkColour(uint32_t colour) { m_ink = colour; }

    uint32_t Background() const { return m_background; }
    uint32_t Ink() const { return m_ink; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Null until Create succeeds.
    const uint8_t* Pixels() const { return m_pixels; }

private:
    uint8_t* Pixel(int x, int y) const;

    uint8_t* m_pixels = nullptr;
    uint32_t m_background = kScreenBackground;
    uint32_t m_ink = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    ScreenSink m_sink;
    ScreenBitmapInfo m_info;
};
