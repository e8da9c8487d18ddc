// The console's nine fonts: three faces at three heights. Glyphs come from the
// system's outline fonts (found through fontconfig, drawn by FreeType in one
// bit per pixel) and are laid out in fixed-pitch cells: a single-byte
// character is one average character width wide, a double-byte one two.
#pragma once

#include "raster/text_run.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ConsoleFontRow {
    const char* Face;   // the face name device programs know
    const char* Family; // the installed family that stands for it
    int Height;         // cell height in pixels
};

constexpr int kConsoleFontCount = 9;
extern const ConsoleFontRow kConsoleFonts[kConsoleFontCount];

class ConsoleFont {
public:
    ~ConsoleFont();
    // Null when the face cannot be found or opened.
    static std::shared_ptr<ConsoleFont> Create(int index);

    int Index() const { return m_index; }
    int CharWidth() const { return m_charWidth; }
    int CharHeight() const { return m_charHeight; }
    // The glyphs of a GB2312 text, one per character, in cells of the average
    // width per byte. The masks live as long as the font.
    std::vector<const GlyphMask*> Layout(std::string_view text);

private:
    ConsoleFont() = default;
    const GlyphMask* Glyph(uint32_t code, int cells);

    int m_index = 0;
    int m_charWidth = 0;
    int m_charHeight = 0;
    int m_ascent = 0;
    void* m_face = nullptr; // FT_Face
    std::unordered_map<uint64_t, std::unique_ptr<GlyphMask>> m_glyphs;
};
