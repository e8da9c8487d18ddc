// fontgen UNIFONT_HEX OUTPUT_DIR
//
// Writes halden's two font files from unifont.hex, whose lines are "XXXX:" and the
// hex digits of an 8 x 16 (32 digits) or 16 x 16 (64 digits) glyph, rows from the
// top, bit 7 leftmost:
//   halden.dll   the ASCII glyphs at 0x20-0x7E; control codes and 0x80-0xFF blank;
//   emudict.dll  every slot of the GBK layout with the glyph of the slot's character,
//                turned into Unicode by iconv; a half-width glyph is centred in the
//                cell; unassigned and user-defined slots are blank.
#include "halden/device/font_layout.h"
#include "platform/byte_file.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int width = 0; // 0: none, 8 or 16
    std::array<uint8_t, 32> bytes{};
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Glyphs of the Basic Multilingual Plane; lines of other planes or of another form
// are passed over.
bool read_unifont(const std::string& path, std::vector<Glyph>& glyphs) {
    std::ifstream in(path);
    if (!in) return false;
    glyphs.assign(0x10000, Glyph{});
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == 0 || colon > 4) continue;
        unsigned cp = 0;
        bool ok = true;
        for (size_t i = 0; i < colon && ok; ++i) {
            int d = hex_digit(line[i]);
            ok = d >= 0;
            cp = cp * 16 + unsigned(d);
        }
        std::string digits = line.substr(colon + 1);
        if (!ok || (digits.size() != 32 && digits.size() != 64)) continue;
        Glyph g;
        g.width = digits.size() == 32 ? 8 : 16;
        for (size_t i = 0; i < digits.size() / 2 && ok; ++i) {
            int hi = hex_digit(digits[2 * i]), lo = hex_digit(digits[2 * i + 1]);
            ok = hi >= 0 && lo >= 0;
            g.bytes[i] = uint8_t(hi * 16 + lo);
        }
        if (ok) glyphs[cp] = g;
    }
    return true;
}

// The character of one double-byte GBK code, or 0 when GBK assigns none.
unsigned gbk_to_unicode(iconv_t cd, uint8_t lead, uint8_t trail) {
    char in[2] = {char(lead), char(trail)};
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t left = sizeof in, room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == size_t(-1) || left != 0 || room != 4) return 0;
    return unsigned(out[0]) | unsigned(out[1]) << 8 | unsigned(out[2]) << 16 |
           unsigned(out[3]) << 24;
}

bool is_private_use(unsigned cp) {
    return cp >= 0xE000 && cp <= 0xF8FF;
}

std::vector<uint8_t> make_font8(const std::vector<Glyph>& glyphs) {
    std::vector<uint8_t> font(kFont8FileSize, 0);
    for (unsigned c = 0x20; c <= 0x7E; ++c)
        if (glyphs[c].width == 8)
            std::copy_n(glyphs[c].bytes.begin(), kFont8GlyphBytes,
                        font.begin() + long(c * kFont8GlyphBytes));
    return font;
}

bool make_font16(const std::vector<Glyph>& glyphs, std::vector<uint8_t>& font) {
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == iconv_t(-1)) return false;
    font.assign(kFont16FileSize, 0);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            int number = font16_glyph_number(uint8_t(lead), uint8_t(trail));
            if (number < 0) continue;
            unsigned cp = gbk_to_unicode(cd, uint8_t(lead), uint8_t(trail));
            if (cp == 0 || cp > 0xFFFF || is_private_use(cp)) continue;
            const Glyph& g = glyphs[cp];
            uint8_t* cell = font.data() + size_t(number) * kFont16GlyphBytes;
            for (int r = 0; r < 16; ++r) {
                if (g.width == 16) {
                    cell[2 * r] = g.bytes[size_t(2 * r)];
                    cell[2 * r + 1] = g.bytes[size_t(2 * r + 1)];
                } else if (g.width == 8) {
                    cell[2 * r] = uint8_t(g.bytes[size_t(r)] >> 4);
                    cell[2 * r + 1] = uint8_t(g.bytes[size_t(r)] << 4);
                }
            }
        }
    iconv_close(cd);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen UNIFONT_HEX OUTPUT_DIR\n");
        return 2;
    }
    std::vector<Glyph> glyphs;
    if (!read_unifont(argv[1], glyphs)) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> font16;
    if (!make_font16(glyphs, font16)) {
        std::fprintf(stderr, "fontgen: no GBK conversion in iconv\n");
        return 1;
    }
    std::vector<uint8_t> font8 = make_font8(glyphs);
    const std::string dir = argv[2];
    for (auto [name, bytes] : {std::pair{"halden.dll", &font8}, std::pair{"emudict.dll", &font16}})
        if (!write_whole_file(join_path(dir, name), bytes->data(), bytes->size())) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", join_path(dir, name).c_str());
            return 1;
        }
    return 0;
}
