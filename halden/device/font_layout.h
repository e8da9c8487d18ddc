// Layout of halden's two font files. Both are raw glyph data without a header.
// The loader and the build-time generator share these definitions.
#pragma once

#include <cstddef>
#include <cstdint>

// halden.dll: 256 glyphs of 8 x 16, one byte a row, bit 7 leftmost; code c at c * 16.
constexpr size_t kFont8GlyphBytes = 16;
constexpr size_t kFont8FileSize = 256 * kFont8GlyphBytes;

// emudict.dll: 16 x 16 glyphs in GBK order, two bytes a row (left half first).
// Lead bytes 0x81-0xFE, trail bytes 0x40-0x7E and 0x80-0xFE; 0x7F takes no slot.
constexpr size_t kFont16GlyphBytes = 32;
constexpr int kFont16Leads = 126;
constexpr int kFont16Trails = 190;
constexpr size_t kFont16FileSize = size_t(kFont16Leads) * kFont16Trails * kFont16GlyphBytes;

// The glyph number of a double-byte character, or -1 when the pair lies outside the
// layout (lead below 0x81 or 0xFF, trail below 0x40, 0x7F or 0xFF).
inline int font16_glyph_number(uint8_t lead, uint8_t trail) {
    if (lead < 0x81 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) return -1;
    return (lead - 0x81) * kFont16Trails + (trail - 0x40) - (trail > 0x7E ? 1 : 0);
}
