// Pictures as text for the raster tests: '.' black, '#' white (the pens), 'o'
// blue (backgrounds), '+' red (brushes), '?' anything else.
#pragma once

#include <string>
#include <vector>

#include "raster/pixel_buffer.h"

constexpr uint32_t ink = 0x00FFFFFF;
constexpr uint32_t paper = 0x000000FF;
constexpr uint32_t paint = 0x00FF0000;

inline std::string art_of(const PixelBuffer& buffer) {
    std::string out = "\n";
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width(); ++x) {
            uint32_t p = buffer.get(x, y);
            out += p == 0 ? '.' : p == ink ? '#' : p == paper ? 'o' : p == paint ? '+' : '?';
        }
        out += '\n';
    }
    return out;
}

// The expected picture in the same form, one string a row.
inline std::string art(const std::vector<std::string>& rows) {
    std::string out = "\n";
    for (const std::string& row : rows)
        out += row + '\n';
    return out;
}

inline PixelBuffer buffer_of(const std::vector<std::string>& rows) {
    PixelBuffer b(int(rows.at(0).size()), int(rows.size()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            char c = rows[size_t(y)][size_t(x)];
            b.set(x, y, c == '#' ? ink : c == 'o' ? paper : c == '+' ? paint : 0);
        }
    return b;
}
