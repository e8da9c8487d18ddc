/*
 * Checks decode_bitmap against files built by the test writer, comparing decoded pixels with
 * expected colours, or a refusal with its exact reason. decode_ok and refusal wrap the call for
 * the two outcomes. values supplies repeatable pixel values, and art turns letter pictures into
 * colours. Each test runs a table of cases under SCOPED_TRACE, so a failure names its case. The
 * last test only checks that any cut or bent file is accepted with a consistent pixel count or
 * refused with some reason.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "image/bitmap_decoder.h"
#include "image/tests/bitmap_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A failed decode is recorded with its reason, but out is still returned, so the caller's EXPECTs
// compare against an empty picture instead of stopping the test.
DecodedBitmap decode_ok(const Bytes& file) {
    DecodedBitmap out;
    std::string reason;
    EXPECT_TRUE(decode_bitmap(file.data(), file.size(), out, reason)) << reason;
    return out;
}

// Returns the sentinel "(accepted)" on success, so EXPECT_EQ against a reason prints the
// acceptance. On refusal it also requires that no pixels were left in out.
std::string refusal(const Bytes& file) {
    DecodedBitmap out;
    std::string reason;
    if (decode_bitmap(file.data(), file.size(), out, reason)) return "(accepted)";
    EXPECT_TRUE(out.pixels.empty());
    return reason;
}

// Small deterministic values for the pixels of generated pictures.
std::vector<uint32_t> values(size_t count, uint32_t modulo, uint32_t seed) {
    std::vector<uint32_t> v(count);
    uint32_t s = seed;
    for (auto& x : v) {
        // Linear congruential step. The >> 8 drops the low bits, whose cycles are short in such a
        // generator, and % modulo keeps each value in 0..modulo-1.
        s = s * 1103515245u + 12345u;
        x = (s >> 8) % modulo;
    }
    return v;
}

// Sixteen distinct colours. A case that writes fewer entries takes a prefix of this table.
const std::vector<uint32_t> palette16 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                         0xFF00FF, 0xFFFFFF, 0x123456, 0x654321, 0x808080, 0x400000,
                                         0x004000, 0x000040, 0xC0C0C0, 0x0A0B0C};

TEST(BitmapDecoder, DecodesIndexedAndTrueColourLayouts) {
    struct Case {
        const char* name;
        BmpLayout layout;
        int width, height;
        size_t palette; // entries written; indices run over all 2^bpp values
    };
    // The short-palette cases write fewer entries than 2^bpp while indices still cover every
    // value. For "4 bpp short palette", indices 3..15 fall outside the table.
    const Case cases[] = {
        {"1 bpp info", {40, 1}, 9, 3, 2},
        {"1 bpp top-down", {40, 1, 0, true}, 17, 2, 2},
        {"1 bpp core", {12, 1}, 10, 3, 2},
        {"2 bpp info", {40, 2}, 7, 3, 4},
        {"4 bpp core", {12, 4}, 5, 4, 16},
        {"4 bpp short palette", {40, 4}, 7, 5, 3},
        {"8 bpp info", {40, 8}, 6, 4, 16},
        {"8 bpp V5 top-down short palette", {124, 8, 0, true}, 3, 5, 10},
        {"24 bpp core", {12, 24}, 5, 3, 0},
        {"24 bpp info", {40, 24}, 7, 4, 0},
        {"24 bpp V4 top-down", {108, 24, 0, true}, 3, 3, 0},
        {"32 bpp info", {40, 32}, 4, 3, 0},
        {"32 bpp V3 top-down", {56, 32, 0, true}, 2, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout = c.layout;
        std::vector<uint32_t> raw;
        std::vector<uint32_t> expected;
        size_t n = size_t(c.width) * size_t(c.height);
        if (layout.bpp <= 8) {
            layout.palette.assign(palette16.begin(),
                                  palette16.begin() + std::min<size_t>(c.palette, 16));
            while (layout.palette.size() < c.palette)
                layout.palette.push_back(uint32_t(layout.palette.size()) * 0x010203);
            // The seed is the pixel count, so cases of different sizes get different values.
            raw = values(n, 1u << layout.bpp, uint32_t(n));
            for (uint32_t index : raw)
                expected.push_back(index < layout.palette.size() ? layout.palette[index] : 0);
        } else {
            // For 24 bpp, write_bmp stores only the low three bytes, so the 0xAB is dropped before
            // decoding. For 32 bpp it reaches the file and must be masked off.
            raw = values(n, 0x1000000, uint32_t(n));
            for (auto& v : raw)
                v |= 0xAB000000; // the fourth byte of a 32-bit pixel does not show
            for (uint32_t v : raw)
                expected.push_back(v & 0xFFFFFF);
        }
        DecodedBitmap out = decode_ok(write_bmp(layout, c.width, c.height, raw));
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        // bits_per_pixel reports the depth stored in the file, not the 32-bit output.
        EXPECT_EQ(out.bits_per_pixel, layout.bpp);
        EXPECT_EQ(out.pixels, expected);
    }
}

// Expected colours follow from scaling each field to 0..255. A 5-bit 16 (0x4210 in 5-5-5) becomes
// 0x84, a 6-bit 32 (0x8410 in 5-6-5) becomes 0x82, and a 4-bit 8 becomes 0x88. Bits outside every
// mask, such as 0x8000 in 5-5-5, the alpha field and the top byte of 0xFF123456, do not show.
TEST(BitmapDecoder, ScalesBitFieldsToFullRange) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::vector<uint32_t> raw;
        std::vector<uint32_t> expected;
    };
    const std::vector<uint32_t> rgb555 = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x8000};
    const std::vector<uint32_t> rgb555_colours = {0xFF0000, 0x00FF00, 0x0000FF,
                                                  0xFFFFFF, 0x848484, 0x000000};
    const std::vector<uint32_t> rgb565 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0000};
    const std::vector<uint32_t> rgb565_colours = {0xFF0000, 0x00FF00, 0x0000FF,
                                                  0xFFFFFF, 0x848284, 0x000000};
    const std::vector<uint32_t> bgr32 = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF123456};
    const std::vector<uint32_t> bgr32_colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x563412};
    const Case cases[] = {
        {"16 bpp without fields is 5-5-5", {40, 16}, rgb555, rgb555_colours},
        {"16 bpp 5-6-5 after an info header",
         {40, 16, 3, false, {}, {0xF800, 0x07E0, 0x001F}},
         rgb565,
         rgb565_colours},
        {"16 bpp 5-6-5 in a V2 header",
         {52, 16, 3, true, {}, {0xF800, 0x07E0, 0x001F}},
         rgb565,
         rgb565_colours},
        {"16 bpp 4-4-4 with alpha field",
         {40, 16, 6, false, {}, {0x0F00, 0x00F0, 0x000F, 0xF000}},
         {0xFF00, 0x0880, 0xF00F},
         {0xFF0000, 0x888800, 0x0000FF}},
        {"32 bpp reversed order in a V4 header",
         {108, 32, 3, false, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}},
         bgr32,
         bgr32_colours},
        {"32 bpp 10-bit fields in a V5 header",
         {124, 32, 3, false, {}, {0x3FF00000, 0x000FFC00, 0x000003FF}},
         {0x3FF00000, 0x00080000 | 0x200, 0xC0000000},
         {0xFF0000, 0x008080, 0x000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a single row as wide as its raw value list.
        int width = int(c.raw.size());
        DecodedBitmap out = decode_ok(write_bmp(c.layout, width, 1, c.raw));
        EXPECT_EQ(out.pixels, c.expected);
    }
}

// Pictures drawn as text: one letter a colour.
std::vector<uint32_t> art(const std::vector<std::string>& rows) {
    static const std::map<char, uint32_t> colour = {
        {'.', 0x000000}, {'R', 0xFF0000}, {'G', 0x00FF00}, {'B', 0x0000FF}, {'W', 0xFFFFFF}};
    std::vector<uint32_t> out;
    for (const std::string& row : rows)
        for (char c : row)
            out.push_back(colour.at(c));
    return out;
}

TEST(BitmapDecoder, DecodesRunLengthCodesWithDeltasAndLineEnds) {
    // Palette: 0 black, 1 red, 2 green, 3 blue, 4 white.
    BmpLayout rle8{40, 8, 1};
    rle8.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    BmpLayout rle4 = rle8;
    rle4.bpp = 4;
    rle4.compression = 2;
    struct Case {
        const char* name;
        const BmpLayout& layout;
        int width, height;
        Bytes data;
        std::vector<std::string> picture;
    };
    // Rows fill from the bottom. In the first case, 3,1 paints three reds on the bottom row. Delta
    // 0,2,1,1 moves right one and up one to x=4. 1,2 paints green there, and 0,0 ends the line.
    // Absolute run 0,3 gives blue, green and red plus one pad byte, and 0,1 ends the bitmap.
    // Pixels no code reaches come out black.
    const Case cases[] = {
        {"RLE8 runs, delta, line end, absolute run",
         rle8,
         5,
         3,
         {3, 1, 0, 2, 1, 1, 1, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1},
         {"BGR..", "....G", "RRR.."}},
        {"RLE8 run past the right edge is cut, no end code",
         rle8,
         3,
         2,
         {5, 4, 0, 0, 2, 3},
         {"BB.", "WWW"}},
        {"RLE8 codes past the top row are ignored", rle8, 2, 1, {2, 1, 0, 0, 2, 2, 0, 1}, {"RR"}},
        {"RLE4 alternating runs and odd absolute run",
         rle4,
         6,
         2,
         {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1},
         {"BRG...", "RGRGR."}},
        {"RLE4 absolute run padded to a word",
         rle4,
         6,
         2,
         {0, 5, 0x12, 0x34, 0x10, 0, 0, 0, 0, 2, 1, 0, 2, 0x22, 0, 1},
         {".GG...", "RGBWR."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedBitmap out = decode_ok(write_bmp_bits(c.layout, c.width, c.height, c.data));
        EXPECT_EQ(out.pixels, art(c.picture));
    }
}

// good is a 4x4, 8 bpp file with a 40-byte header and 16 palette entries, 134 bytes in all. Width
// sits at offset 18, height at 22, planes at 26, bit depth at 28, compression at 30 and the pixel
// offset at 10.
TEST(BitmapDecoder, RefusesMalformedFilesWithAReason) {
    BmpLayout indexed{40, 8};
    indexed.palette = palette16;
    const Bytes good = write_bmp(indexed, 4, 4, values(16, 16, 1));
    ASSERT_EQ(refusal(good), "(accepted)");
    // Copies good and overwrites bytes little-endian bytes at offset at.
    auto with = [&](size_t at, uint32_t value, int bytes = 4) {
        Bytes b = good;
        for (int i = 0; i < bytes; ++i)
            b[at + i] = uint8_t(value >> (8 * i));
        return b;
    };
    auto cut = [&](size_t length) { return Bytes(good.begin(), good.begin() + length); };
    BmpLayout rle{40, 8, 1};
    rle.palette = {0, 0xFFFFFF};
    // The green mask 0x07E1 has bit 0 apart from bits 5-10, so it is not one run of bits.
    BmpLayout fields{40, 16, 3, false, {}, {0xF800, 0x07E1, 0x001F}};
    BmpLayout fields565{40, 16, 3, false, {}, {0xF800, 0x07E0, 0x001F}};

    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    // cut(54 + 15 * 4) stops one palette entry short, and cut(40) ends inside the information
    // header.
    const Case cases[] = {
        {"empty", {}, "file too short"},
        {"ten bytes", cut(10), "file too short"},
        {"signature", with(0, 'B' | 'X' << 8, 2), "not a bitmap file (no \"BM\")"},
        {"header size", with(14, 20), "unknown information header size"},
        {"header cut short", cut(40), "information header cut short"},
        {"planes", with(26, 2, 2), "plane count is not 1"},
        {"zero width", with(18, 0), "width or height is zero or negative"},
        {"negative width", with(18, uint32_t(-4)), "width or height is zero or negative"},
        {"zero height", with(22, 0), "width or height is zero or negative"},
        {"bit depth 3", with(28, 3, 2), "unsupported bit depth"},
        {"16 bpp in a core header", write_bmp({12, 16}, 1, 1, {0}),
         "bit depth not allowed with a core header"},
        {"JPEG inside", with(30, 4), "unsupported compression"},
        {"RLE8 at 4 bpp", write_bmp_bits({40, 4, 1, false, {0}}, 2, 2, {0, 1}),
         "RLE8 needs 8 bits per pixel"},
        {"RLE4 at 8 bpp", with(30, 2), "RLE4 needs 4 bits per pixel"},
        {"bit fields at 24 bpp", write_bmp_bits({40, 24, 3}, 1, 1, Bytes(16)),
         "bit fields need 16 or 32 bits per pixel"},
        {"masks cut short",
         [&] {
             Bytes b = write_bmp(fields565, 1, 1, {0});
             // With compression 3 after a 40-byte header, the masks sit at bytes 54..65. Cutting
             // to 60 splits them.
             b.resize(60);
             return b;
         }(),
         "colour masks cut short"},
        {"mask with a hole", write_bmp(fields, 1, 1, {0}), "colour mask is not one run of bits"},
        {"top-down RLE", write_bmp_bits({40, 8, 1, true, {0}}, 2, 2, {0, 1}),
         "compressed bitmaps cannot be top-down"},
        {"palette cut short", cut(54 + 15 * 4), "colour table cut short"},
        {"pixel offset past the end", with(10, uint32_t(good.size() + 1)),
         "pixel data offset outside the file"},
        {"pixel offset inside the header", with(10, 20), "pixel data offset outside the file"},
        {"pixels cut short", cut(good.size() - 5), "pixel data cut short"},
        {"100000 x 100000 in 200 bytes",
         [] {
             Bytes b = write_bmp({40, 24}, 1, 1, {0});
             // At 24 bpp each row would be (100000 * 24 + 31) / 32 * 4 = 300000 bytes, about 3e10
             // bytes for the picture, against 200 bytes of file.
             put_size(b, 100000, 100000);
             b.resize(200);
             return b;
         }(),
         "pixel data cut short"},
        {"100000 x 100000 RLE in 200 bytes",
         [&] {
             // The 140 zero bytes are 70 end-of-line codes, while the header claims 1e10 pixels.
             Bytes b = write_bmp_bits(rle, 1, 1, Bytes(140, 0));
             put_size(b, 100000, 100000);
             return b;
         }(),
         "picture larger than its compressed data can fill"},
        {"RLE ends inside a delta", write_bmp_bits(rle, 4, 4, {1, 1, 0, 2, 3}),
         "compressed data ends inside a delta code"},
        {"RLE ends inside a run", write_bmp_bits(rle, 4, 4, {0, 4, 1, 1, 1}),
         "compressed data ends inside a run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.file), c.reason);
    }
}

// Every prefix of a file, and every single corrupted byte of its headers, is
// either decoded or refused; the sanitizer build watches the reads.
TEST(BitmapDecoder, SurvivesEveryTruncationAndHeaderCorruption) {
    // One sample each of a core header with a full 16-entry palette, a top-down V5 header with
    // 5-6-5 fields, and RLE4 data.
    BmpLayout core{12, 4};
    core.palette.assign(palette16.begin(), palette16.end());
    BmpLayout v5{124, 16, 3, true, {}, {0xF800, 0x07E0, 0x001F}};
    BmpLayout rle{40, 4, 2};
    rle.palette = {0, 0xFF};
    struct Sample {
        Bytes file;
        // For 5 pixels at 4 bpp, rows hold 3 bytes padded to 4, leaving 1 spare byte. For 3 pixels
        // at 16 bpp, 6 bytes are padded to 8, leaving 2.
        size_t padding; // the last row may lack its padding; 0: run-length data, which
                        // may decode when cut
    };
    const Sample samples[] = {
        {write_bmp(core, 5, 3, values(15, 16, 7)), 1},
        {write_bmp(v5, 3, 2, values(6, 0x10000, 9)), 2},
        {write_bmp_bits(rle, 7, 3, {3, 0x10, 0, 2, 1, 1, 0, 3, 0x11, 0x10, 0, 0, 2, 0x11, 0, 1}),
         0},
    };
    auto check = [](const Bytes& file) {
        DecodedBitmap out;
        std::string reason;
        bool ok = decode_bitmap(file.data(), file.size(), out, reason);
        if (ok) {
            // Whatever the header said, an accepted picture must hold exactly width * height
            // pixels.
            EXPECT_EQ(out.pixels.size(), size_t(out.width) * size_t(out.height));
        } else {
            EXPECT_FALSE(reason.empty());
        }
        return ok;
    };
    for (const Sample& s : samples) {
        for (size_t length = 0; length < s.file.size(); ++length) {
            bool ok = check(Bytes(s.file.begin(), s.file.begin() + length));
            if (s.padding > 0) {
                // Uncompressed prefixes must be refused until only the final row's padding is
                // missing. From that length on they must be accepted.
                EXPECT_EQ(ok, length >= s.file.size() - s.padding) << length;
            }
        }
        // Bytes in the first 70 (the 14-byte file header plus up to 56 header bytes) are set in
        // turn to 0, 0x7F and 0xFF. Only check's consistency rules apply to the result.
        for (size_t at = 0; at < std::min<size_t>(s.file.size(), 14 + 56); ++at)
            for (uint8_t value : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
                Bytes bent = s.file;
                bent[at] = value;
                check(bent);
            }
    }
}

} // namespace
