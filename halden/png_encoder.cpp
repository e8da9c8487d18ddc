/*
 * Builds a PNG byte stream for an 8-bit RGB picture: the signature, an IHDR chunk, one IDAT
 * holding the rows as a zlib stream of uncompressed stored blocks, and IEND. Each chunk is written
 * by chunk, which puts the data length in front and a CRC-32 over type and data behind. The zlib
 * stream ends in an Adler-32 of the raw rows, each row led by its filter byte.
 */
#include "png_encoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "byte_order.h"

namespace {
uint32_t crc32_of(const uint8_t* data, size_t length, uint32_t crc = 0) {
    // The reflected CRC-32 table of the 0xEDB88320 polynomial, built once on the first call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and on exit lets a previous result be passed back in as crc to continue a
    // running checksum.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32_of(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing modulo 65521 at every byte keeps both sums far from overflow for any input
        // length.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put_be32_to(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    put_be32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put_be32_to(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length word in front of them.
    put_be32_to(out, crc32_of(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks of at most 65535 bytes each.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // A do-while so that an empty input still gives one final stored block of length 0.
    do {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        // The first block byte carries the final-block bit and block type 00, stored.
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(length));
        z.push_back(uint8_t(length >> 8));
        // LEN, then its ones' complement NLEN, both little-endian: 7 bytes give 07 00 F8 FF.
        z.push_back(uint8_t(~length));
        z.push_back(uint8_t(~length >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        at += length;
    } while (at < raw.size());
    put_be32_to(z, adler32_of(raw));
    return z;
}
} // namespace

std::vector<uint8_t> encode_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_be32_to(header, width);
    put_be32_to(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    chunk(out, "IHDR", header);
    std::vector<uint8_t> raw;
    // Each row is one filter byte plus three bytes a pixel, so 2 x 1 pixels give 7 raw bytes.
    raw.reserve(size_t(height) * (1 + width * 3));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const uint8_t* row = rgb + size_t(y) * width * 3;
        raw.insert(raw.end(), row, row + size_t(width) * 3);
    }
    chunk(out, "IDAT", zlib_stored(raw));
    chunk(out, "IEND", {});
    return out;
}
