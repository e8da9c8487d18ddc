/*
 * Builds the console's fonts: Create looks up the installed family for one table row through
 * fontconfig, opens it with FreeType and sizes it to the row's cell height. It then derives the
 * cell width and ascent. Layout splits GB2312 text into code points and asks Glyph for each one.
 * Glyph renders one-bit masks and caches them in the font for its lifetime. One mutex guards the
 * lazily created FreeType library and every face, since faces share that library.
 */
#include "simvm/fonts.h"

#include "platform/gb2312.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>
#include <mutex>

// Rows pair a device face name with the installed family that stands for it; Create takes the
// row's position here as its index.
const ConsoleFontRow kConsoleFonts[kConsoleFontCount] = {
    {"宋体", "AR PL UMing CN", 12},          {"楷体_GB2312", "AR PL UKai CN", 12},
    {"黑体", "WenQuanYi Zen Hei Sharp", 12}, {"宋体", "AR PL UMing CN", 16},
    {"楷体_GB2312", "AR PL UKai CN", 16},    {"黑体", "WenQuanYi Zen Hei Sharp", 16},
    {"宋体", "AR PL UMing CN", 24},          {"楷体_GB2312", "AR PL UKai CN", 24},
    {"黑体", "WenQuanYi Zen Hei Sharp", 24},
};

namespace {

std::mutex g_libraryLock; // FreeType's library object is not thread-safe
FT_Library g_library = nullptr;

FT_Library Library() {
    // A failed initialisation leaves the library null, so the next Create tries again.
    if (!g_library && FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
    return g_library;
}

// The file and face index fontconfig chooses for a family.
bool FindFamily(const char* family, std::string& file, int& index) {
    // fontconfig's configuration lives until the process ends; it is given back
    // then, so that leak checkers see only our own blocks.
    static const bool configured = [] {
        // The lambda runs once, so fontconfig is initialised once per process, and FcFini is
        // registered only after a successful FcInit.
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    if (!configured) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return false;
    // Adds the zh-cn language so the match favours faces that cover simplified Chinese.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // FcFontMatch expects the configuration and default substitutions to have been applied to the
    // pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    // The path points into the match, so it is copied before the match is destroyed.
    if (ok) file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternDestroy(match);
    return ok;
}

// One character of a GB2312 text: its code point (U+FFFD when the bytes name
// none) and its length in bytes.
uint32_t NextCharacter(std::string_view text, size_t at, size_t& length) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
        length = 1;
        return c;
    }
    // A lead byte at the very end of the text counts as one byte and yields U+FFFD, so Layout
    // still moves forward.
    length = at + 1 < text.size() ? 2 : 1;
    std::string utf8;
    if (length != 2 || !gb2312_to_utf8(text.substr(at, 2), utf8)) return 0xFFFD;
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    // Decodes the UTF-8 form back to a code point: E4 B8 AD gives 0x4 << 12 | 0x38 << 6 | 0x2D =
    // U+4E2D.
    if (utf8.size() == 2) return uint32_t(u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    if (utf8.size() == 3)
        return uint32_t(u[0] & 0x0F) << 12 | uint32_t(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    return 0xFFFD;
}

} // namespace

ConsoleFont::~ConsoleFont() {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    // The face belongs to the shared library, so it is released under the same lock.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

std::shared_ptr<ConsoleFont> ConsoleFont::Create(int index) {
    if (index < 0 || index >= kConsoleFontCount) return nullptr;
    const ConsoleFontRow& row = kConsoleFonts[index];
    std::string file;
    int faceIndex = 0;
    // The fontconfig lookup needs no FreeType state and runs before the lock is taken.
    if (!FindFamily(row.Family, file, faceIndex)) return nullptr;
    std::lock_guard<std::mutex> hold(g_libraryLock);
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), faceIndex, &face) != 0) return nullptr;
    // The height is the cell's (ascent and descent), as the font table means it;
    // but a face with hand-made bitmaps at exactly that size is taken at them,
    // which read far better than outlines scaled a pixel smaller.
    bool strike = false;
    // Strike sizes are in 26.6 fixed point; adding 32 and shifting by 6 rounds them to pixels, so
    // a y_ppem of 768 matches height 12.
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        strike = strike || (face->available_sizes[i].y_ppem + 32) >> 6 == row.Height;
    // A cell request of 12 * 64 asks for ascender minus descender to be 12 pixels; a width of 0
    // follows the height.
    FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(row.Height) * 64, 0, 0};
    if (strike ? FT_Set_Pixel_Sizes(face, 0, FT_UInt(row.Height)) != 0
               : FT_Request_Size(face, &request) != 0) {
        // The face is closed on failure so that it is not left open.
        FT_Done_Face(face);
        return nullptr;
    }
    std::shared_ptr<ConsoleFont> font(new ConsoleFont);
    font->m_face = face;
    font->m_index = index;
    font->m_charHeight = row.Height;
    font->m_ascent = int((face->size->metrics.ascender + 32) >> 6);
    // The ascent is clamped so that a glyph's top offset never places the baseline below the cell.
    if (font->m_ascent > row.Height) font->m_ascent = row.Height;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // xAvgCharWidth is in font units; FT_MulFix with x_scale turns it into 26.6 pixels, which are
    // then rounded.
    if (os2 && os2->xAvgCharWidth > 0)
        font->m_charWidth =
            int((FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale) + 32) >> 6);
    // With no usable OS/2 width, half the height rounded up is used: 12 gives 6, 16 gives 8 and 24
    // gives 12.
    if (font->m_charWidth <= 0) font->m_charWidth = (row.Height + 1) / 2;
    return font;
}

const GlyphMask* ConsoleFont::Glyph(uint32_t code, int cells) {
    // The cell count sits in the low byte, so the same code at one or two cells caches separately;
    // U+4E2D at 2 cells gives key 0x4E2D02.
    uint64_t key = uint64_t(code) << 8 | uint64_t(cells);
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end()) return found->second.get();
    auto glyph = std::make_unique<GlyphMask>();
    // The advance depends only on the cell count, so a character that fails to render still takes
    // its cells.
    glyph->advance = m_charWidth * cells;
    {
        std::lock_guard<std::mutex> hold(g_libraryLock);
        auto face = static_cast<FT_Face>(m_face);
        // Control characters have no picture: their cells stay empty.
        if (code >= 0x20 &&
            FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) ==
                0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            glyph->width = int(bitmap.width);
            glyph->height = int(bitmap.rows);
            // Centred in its cells, as a fixed-pitch face places narrower glyphs.
            int inkAdvance = int(face->glyph->advance.x >> 6);
            // The ink is shifted by half the spare width; an advance of 12 with a face advance of
            // 8 shifts it right by 2.
            glyph->left = face->glyph->bitmap_left + (glyph->advance - inkAdvance) / 2;
            // The top offset is measured down from the cell's top, using the clamped ascent as the
            // baseline.
            glyph->top = m_ascent - face->glyph->bitmap_top;
            glyph->bits.resize(size_t(glyph->width) * size_t(glyph->height));
            for (int r = 0; r < glyph->height; ++r) {
                const unsigned char* src = bitmap.buffer + r * bitmap.pitch;
                for (int c = 0; c < glyph->width; ++c)
                    glyph->bits[size_t(r) * size_t(glyph->width) + size_t(c)] =
                        (src[c >> 3] >> (7 - (c & 7))) & 1;
            }
        }
    }
    // The address is taken before the move; the unique_ptr keeps the mask in place across
    // rehashes, so returned pointers stay valid.
    const GlyphMask* result = glyph.get();
    m_glyphs.emplace(key, std::move(glyph));
    return result;
}

std::vector<const GlyphMask*> ConsoleFont::Layout(std::string_view text) {
    std::vector<const GlyphMask*> glyphs;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        uint32_t code = NextCharacter(text, at, length);
        // The byte length doubles as the cell count: one cell for ASCII and two for a double-byte
        // character.
        glyphs.push_back(Glyph(code, int(length)));
        at += length;
    }
    return glyphs;
}
