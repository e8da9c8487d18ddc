/*
 * Turns a BMP file held in memory into 0xRRGGBB pixels, stored top row first and left to right.
 * decode_bitmap checks the file header and either a 12-byte core header or one of the longer
 * information headers. It checks the picture's size against the caller's limits and that the bit
 * depth suits the compression, then gathers colour masks or the palette into a Layout.
 * Uncompressed data goes to decode_rows and RLE4/RLE8 data to decode_rle; both write into
 * out.pixels, which decode_bitmap sizes beforehand. On any failure out is left empty and reason
 * says why.
 */
#include "image/bitmap_decoder.h"

#include <algorithm>
#include <array>

#include "platform/byte_order.h"

namespace {

// The information header begins right after these bytes, and its first four bytes give its size.
constexpr size_t file_header_size = 14;

// Compression codes of the information header.
constexpr uint32_t comp_rgb = 0;
constexpr uint32_t comp_rle8 = 1;
constexpr uint32_t comp_rle4 = 2;
constexpr uint32_t comp_bitfields = 3;
constexpr uint32_t comp_alpha_bitfields = 6;

// A compressed picture may leave most of its pixels untouched (deltas, early
// end), so its size is not bounded by its data. Up to this many pixels are
// allowed whatever the data; beyond it, the data must be able to paint them
// (a two-byte run paints at most 255 pixels).
constexpr uint64_t rle_free_pixels = uint64_t(1) << 22;

// Stores the reason and returns false, so a check can fail in one statement.
bool fail(std::string& reason, const char* why) {
    reason = why;
    return false;
}

// One colour channel of a bit-field pixel, scaled to 0 … 255.
struct Channel {
    // The mask as read; shift counts its trailing zero bits and bits its run of ones, both staying
    // zero for an empty mask.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    std::array<uint8_t, 256> scale{}; // for channels of 1 … 8 bits

    // The lookup table rounds v*255/top to the nearest value: with 5 bits, top is 31, so 16 gives
    // (4080+15)/31 = 132 and 31 gives 255.
    bool set(uint32_t m) {
        mask = m;
        shift = bits = 0;
        if (m == 0) return true;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
        if (m != 0) return false; // holes in the mask
        if (bits <= 8) {
            uint32_t top = (uint32_t(1) << bits) - 1;
            for (uint32_t v = 0; v <= top; ++v)
                scale[v] = uint8_t((v * 255 + top / 2) / top);
        }
        return true;
    }
    // An empty mask reads as 0, and a channel wider than 8 bits keeps its top 8 bits, e.g. a
    // 10-bit 1023 gives 255.
    uint32_t get(uint32_t pixel) const {
        if (bits == 0) return 0;
        uint32_t v = (pixel & mask) >> shift;
        return bits <= 8 ? scale[v] : v >> (bits - 8);
    }
};

// Everything decode_bitmap learns from the headers that the pixel decoders need.
struct Layout {
    int width = 0;
    int height = 0; // rows
    // Set from a negative header height; the output is stored top row first either way.
    bool top_down = false;
    int bpp = 0;
    // Stays comp_rgb for core headers, which have no compression field.
    uint32_t compression = comp_rgb;
    std::array<uint32_t, 256> palette{}; // colours past the file's palette stay black
    Channel red, green, blue;
};

// Packs three 8-bit channels as 0xRRGGBB, leaving the top byte zero.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// File rows lie stride bytes apart, and a bottom-up file stores its bottom row first, so file row
// 0 goes to output row height-1. The caller has already checked that every row's bytes fit, so
// this always succeeds.
bool decode_rows(const Layout& l, const uint8_t* bits, size_t stride, DecodedBitmap& out) {
    const int w = l.width;
    for (int row = 0; row < l.height; ++row) {
        const uint8_t* src = bits + size_t(row) * stride;
        int y = l.top_down ? row : l.height - 1 - row;
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(w);
        switch (l.bpp) {
        case 1:
        case 2:
        case 4: {
            const int per_byte = 8 / l.bpp;
            const unsigned mask = (1u << l.bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // Pixels are packed from the high bits: at 4 bits, x=0 uses shift 4 and x=1 shift
                // 0; at 1 bit, x=0 uses shift 7.
                int shift = 8 - l.bpp * (x % per_byte + 1);
                dst[x] = l.palette[(src[x / per_byte] >> shift) & mask];
            }
            break;
        }
        case 8:
            for (int x = 0; x < w; ++x)
                dst[x] = l.palette[src[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                uint32_t p = get_le16(src + 2 * x);
                dst[x] = rgb(l.red.get(p), l.green.get(p), l.blue.get(p));
            }
            break;
        case 24:
            // Each pixel is stored as blue, green, red.
            for (int x = 0; x < w; ++x, src += 3)
                dst[x] = rgb(src[2], src[1], src[0]);
            break;
        case 32:
            // Without bit fields, the fourth byte of each pixel is skipped and the first three
            // read as blue, green, red.
            if (l.compression == comp_rgb) {
                for (int x = 0; x < w; ++x, src += 4)
                    dst[x] = rgb(src[2], src[1], src[0]);
            } else {
                for (int x = 0; x < w; ++x) {
                    uint32_t p = get_le32(src + 4 * x);
                    dst[x] = rgb(l.red.get(p), l.green.get(p), l.blue.get(p));
                }
            }
            break;
        }
    }
    return true;
}

// Run-length data, bottom row first. Pixels that no code paints stay black;
// runs past the right edge and codes below the last row are cut off.
bool decode_rle(const Layout& l, const uint8_t* p, const uint8_t* end, DecodedBitmap& out,
                std::string& reason) {
    const bool four = l.compression == comp_rle4;
    // The coordinates are 64-bit, so repeated deltas cannot wrap before they are compared with w
    // and h.
    const int64_t w = l.width, h = l.height;
    int64_t x = 0, y = 0; // y counts rows from the bottom
    // Writes only inside the picture but always advances x, so pixels that fall outside are
    // dropped while the ones after them stay in place.
    auto put = [&](unsigned index) {
        if (x < w && y < h)
            out.pixels[size_t(h - 1 - y) * size_t(w) + size_t(x)] = l.palette[index];
        ++x;
    };
    while (end - p >= 2) {
        unsigned count = p[0], value = p[1];
        p += 2;
        if (count > 0) {
            // An encoded run repeats value count times; in RLE4 it alternates the high and low
            // nibble, high first.
            for (unsigned i = 0; i < count && x < w; ++i)
                put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // delta
            if (end - p < 2) return fail(reason, "compressed data ends inside a delta code");
            x += p[0];
            y += p[1];
            p += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // value is the pixel count, and RLE4 packs two pixels per byte: 5 pixels take 3 bytes,
            // padded to 4. The padding may be missing at the end of the data.
            size_t bytes = four ? (value + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            if (size_t(end - p) < bytes) return fail(reason, "compressed data ends inside a run");
            for (unsigned i = 0; i < value && x < w; ++i)
                put(four ? (i % 2 ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i]);
            p += std::min(padded, size_t(end - p));
        }
        if (y >= h) return true; // nothing more can be painted
    }
    // Data that ends without an end-of-picture code still yields the pixels painted so far.
    return true;
}

} // namespace

bool decode_bitmap(const uint8_t* data, size_t size, DecodedBitmap& out, std::string& reason,
                   const BitmapLimits& limits) {
    out = DecodedBitmap{};
    reason.clear();
    // 18 bytes are the least that hold the file header and the information header's size field.
    if (data == nullptr || size < file_header_size + 4) return fail(reason, "file too short");
    if (data[0] != 'B' || data[1] != 'M') return fail(reason, "not a bitmap file (no \"BM\")");
    const uint32_t bits_offset = get_le32(data + 10);
    const uint32_t header_size = get_le32(data + file_header_size);
    const uint8_t* h = data + file_header_size;

    // The core header stores width and height as unsigned 16-bit values, so it cannot be top-down,
    // and it has no compression field or colour count.
    bool core = header_size == 12;
    if (!core && header_size != 40 && header_size != 52 && header_size != 56 &&
        header_size != 108 && header_size != 124)
        return fail(reason, "unknown information header size");
    // size is at least 18 here, so the subtraction cannot wrap.
    if (size - file_header_size < header_size) return fail(reason, "information header cut short");

    Layout l;
    int64_t width, height;
    unsigned planes;
    uint32_t colours_used = 0;
    if (core) {
        width = get_le16(h + 4);
        height = get_le16(h + 6);
        planes = get_le16(h + 8);
        l.bpp = get_le16(h + 10);
    } else {
        width = int32_t(get_le32(h + 4));
        height = int32_t(get_le32(h + 8));
        planes = get_le16(h + 12);
        l.bpp = get_le16(h + 14);
        l.compression = get_le32(h + 16);
        colours_used = get_le32(h + 32);
    }
    if (planes != 1) return fail(reason, "plane count is not 1");
    if (width <= 0 || height == 0) return fail(reason, "width or height is zero or negative");
    l.top_down = height < 0;
    height = height < 0 ? -height : height;
    // Only a negated height can pass INT32_MAX: a height of INT32_MIN becomes 2^31.
    if (width > INT32_MAX || height > INT32_MAX) return fail(reason, "picture too large");
    // Each side and the pixel count are bounded by the caller's limits before any memory is
    // allocated.
    if (width > limits.max_side || height > limits.max_side ||
        uint64_t(width) * uint64_t(height) > limits.max_pixels)
        return fail(reason, "picture larger than allowed");
    l.width = int(width);
    l.height = int(height);

    switch (l.bpp) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
    case 32:
        if (core) return fail(reason, "bit depth not allowed with a core header");
        break;
    default:
        return fail(reason, "unsupported bit depth");
    }
    switch (l.compression) {
    case comp_rgb:
        break;
    case comp_rle8:
        if (l.bpp != 8) return fail(reason, "RLE8 needs 8 bits per pixel");
        break;
    case comp_rle4:
        if (l.bpp != 4) return fail(reason, "RLE4 needs 4 bits per pixel");
        break;
    case comp_bitfields:
    case comp_alpha_bitfields:
        if (l.bpp != 16 && l.bpp != 32)
            return fail(reason, "bit fields need 16 or 32 bits per pixel");
        break;
    default:
        return fail(reason, "unsupported compression");
    }
    const bool rle = l.compression == comp_rle8 || l.compression == comp_rle4;
    // decode_rle always places the first row it reads at the bottom.
    if (rle && l.top_down) return fail(reason, "compressed bitmaps cannot be top-down");

    // The colour masks: inside V2 and later headers, else right after an
    // information header.
    size_t table_at = file_header_size + header_size;
    if (l.compression == comp_bitfields || l.compression == comp_alpha_bitfields) {
        const uint8_t* masks = h + 40;
        // A 40-byte header has no mask fields, so the masks follow it: 12 bytes, or 16 with an
        // alpha mask. The larger headers hold them at offset 40, within the size already checked.
        if (header_size == 40) {
            if (size - table_at < 12) return fail(reason, "colour masks cut short");
            table_at += l.compression == comp_alpha_bitfields ? 16 : 12;
            table_at = std::min(table_at, size);
        }
        if (!l.red.set(get_le32(masks)) || !l.green.set(get_le32(masks + 4)) ||
            !l.blue.set(get_le32(masks + 8)))
            return fail(reason, "colour mask is not one run of bits");
    } else if (l.bpp == 16) {
        // Uncompressed 16-bit pixels use five bits per channel, and the top bit is ignored.
        l.red.set(0x7C00);
        l.green.set(0x03E0);
        l.blue.set(0x001F);
    }

    if (l.bpp <= 8) {
        const size_t limit = size_t(1) << l.bpp;
        // A core header or a zero count means a full table of 2^bpp entries, and a larger count is
        // cut to that. For example, 8 bpp with 16 colours and a 40-byte header needs 64 bytes from
        // offset 54.
        size_t count = core || colours_used == 0 ? limit : std::min<size_t>(colours_used, limit);
        const size_t entry = core ? 3 : 4;
        // Dividing rather than multiplying keeps the check free of overflow.
        if ((size - table_at) / entry < count) return fail(reason, "colour table cut short");
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* c = data + table_at + i * entry;
            l.palette[i] = rgb(c[2], c[1], c[0]);
        }
    }

    // The pixel data may not start inside the headers, but it may start at the very end of the
    // file, leaving zero bytes available.
    if (bits_offset < file_header_size + header_size || bits_offset > size)
        return fail(reason, "pixel data offset outside the file");
    const uint8_t* bits = data + bits_offset;
    const size_t available = size - bits_offset;
    const uint64_t pixels = uint64_t(l.width) * uint64_t(l.height);

    if (rle) {
        const uint8_t* end = data + size;
        uint32_t image_size = get_le32(h + 20);
        // A nonzero image size smaller than what remains ends the compressed data early.
        if (image_size != 0 && image_size < available) end = bits + image_size;
        // Past rle_free_pixels, the data must be able to paint every pixel at fewer than 128 per
        // byte: 5,000,000 pixels need at least 39,062 bytes.
        if (pixels > rle_free_pixels && pixels / 128 > uint64_t(end - bits))
            return fail(reason, "picture larger than its compressed data can fill");
        // Pixels start black, since compressed data may skip them.
        out.pixels.assign(size_t(pixels), 0);
        out.width = l.width;
        out.height = l.height;
        out.bits_per_pixel = l.bpp;
        // A failed decode discards the partly painted picture.
        if (!decode_rle(l, bits, end, out, reason)) {
            out = DecodedBitmap{};
            return false;
        }
        return true;
    }

    // Every row is padded to 32 bits; the last row may lack its padding.
    const uint64_t row_bytes = (uint64_t(l.width) * uint64_t(l.bpp) + 7) / 8;
    const uint64_t stride = (row_bytes + 3) & ~uint64_t(3);
    // The first row must fit, and each further row must fit one stride past the one before it; the
    // division avoids an overflowing product.
    if (row_bytes > available || uint64_t(l.height - 1) > (available - row_bytes) / stride)
        return fail(reason, "pixel data cut short");
    out.pixels.resize(size_t(pixels));
    out.width = l.width;
    out.height = l.height;
    out.bits_per_pixel = l.bpp;
    return decode_rows(l, bits, size_t(stride), out);
}
