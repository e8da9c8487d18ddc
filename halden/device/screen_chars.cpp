// Characters and text from the two font files.
#include "halden/device/fonts.h"
#include "halden/device/screen_primitives.h"

namespace {

// Text columns of 8 pixels each: 20 x 8 = 160, the screen's width.
constexpr int kTextColumns = 20;

} // namespace

void scr_char8(uint8_t x, uint8_t y, uint8_t code) {
    const uint8_t* glyph = font8_glyph(code);
    for (int r = 0; r < 16; ++r) {
        // Without a glyph all 128 points are still painted as background, so the cell is cleared
        // rather than left as it was.
        uint8_t bits = glyph ? glyph[r] : 0;
        for (int k = 0; k < 8; ++k)
            scr_point(uint8_t(x + k), uint8_t(y + r), (bits >> (7 - k)) & 1);
    }
}

void scr_char16(uint8_t x, uint8_t y, uint16_t code) {
    const uint8_t* glyph = font16_glyph(code);
    for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 2; ++j) {
            uint8_t bits = glyph ? glyph[2 * r + j] : 0;
            for (int k = 0; k < 8; ++k)
                scr_point(uint8_t(x + 8 * j + k), uint8_t(y + r), (bits >> (7 - k)) & 1);
        }
}

void scr_text(uint8_t x, uint8_t y, std::string_view text) {
    int c = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        uint8_t byte = uint8_t(text[i]);
        if (byte == 0x0A) {
            y = uint8_t(y + 16);
            c = 0;
        } else if (byte == 0x0D) {
            // Carriage returns are skipped, so a CR LF pair moves down one line only.
            continue;
        } else if (byte < 0x80) {
            // The wrap comes before drawing, so the 21st narrow character starts the next line at
            // x.
            if (c >= kTextColumns) {
                y = uint8_t(y + 16);
                c = 0;
            }
            scr_char8(uint8_t(x + 8 * c), y, byte);
            c += 1;
        } else {
            // A lead byte with no trail after it ends the text.
            if (i + 1 >= text.size() || text[i + 1] == '\0') break;
            uint8_t trail = uint8_t(text[++i]);
            // A double-byte character that would reach past column 20 moves whole to the next
            // line; at column 19 it needs two columns.
            if (c + 2 > kTextColumns) {
                y = uint8_t(y + 16);
                c = 0;
            }
            scr_char16(uint8_t(x + 8 * c), y, uint16_t(byte << 8 | trail));
            c += 2;
        }
    }
}

void scr_text(uint8_t x, uint8_t y, const char* text) {
    if (text) scr_text(x, y, std::string_view(text));
}
