/*
 * Encodes and decodes PNG through libpng with in-memory callbacks: writing appends to a byte
 * vector, and reading walks a cursor over a buffer. Errors raised inside libpng reach
 * on_png_error, which stores the message and longjmps back to the setjmp in encode_png or
 * decode_png. There the structures are destroyed and failure is returned. The file functions wrap
 * both with whole-file reads and writes.
 */
#include "platform/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/byte_file.h"

namespace {
void on_png_error(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason) *reason = message;
    // Does not return: control jumps to the setjmp point of the encode or decode that is running.
    png_longjmp(png, 1);
}

// Warnings are dropped, so libpng prints nothing.
void on_png_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* in = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // Compared against the remaining byte count rather than at + length, which cannot wrap; a
    // short file jumps out through png_error.
    if (length > in->size - in->at) png_error(png, "file ends early");
    std::memcpy(data, in->data + in->at, length);
    in->at += length;
}
} // namespace

std::vector<uint8_t> encode_png(const PngImage& image) {
    std::vector<uint8_t> out;
    if ((image.channels != 3 && image.channels != 4) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height * size_t(image.channels))
        return out;
    std::string reason;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, on_png_error, on_png_warning);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // Reached a second time after a libpng error, and then the partly written bytes in out are
    // discarded.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    // Always 8 bits per channel and not interlaced, so each row is written once, top row first.
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t row_bytes = size_t(image.width) * size_t(image.channels);
    for (uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + y * row_bytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encode_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    // A null rgb leaves pixels empty, which encode_png rejects as the wrong size, so the result is
    // empty.
    if (rgb) image.pixels.assign(rgb, rgb + size_t(width) * height * 3);
    return encode_png(image);
}

bool decode_png(const uint8_t* data, size_t size, PngImage& image, std::string* reason,
                uint64_t max_pixels) {
    std::string message;
    // The eight-byte signature is checked before libpng is set up, so other data gets its own
    // reason.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (reason) *reason = "not a PNG file";
        return false;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{data, size, 0};
    std::vector<png_bytep> rows; // declared before setjmp: a longjmp must not skip its destructor
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        // message holds libpng's text when on_png_error ran, and is empty when setup failed
        // without one.
        if (reason) *reason = message.empty() ? "malformed PNG file" : message;
        return false;
    }
    png_set_read_fn(png, &cursor, read_bytes);
    png_read_info(png, info);
    uint32_t width = png_get_image_width(png, info);
    uint32_t height = png_get_image_height(png, info);
    // Checked before any pixel memory is allocated: with the default 1 << 26 (67,108,864) pixels,
    // 8192 by 8192 passes and 10000 by 10000 fails.
    if (uint64_t(width) * height > max_pixels) png_error(png, "picture too large");
    int colour = png_get_color_type(png, info);
    // These transforms bring every colour type to 8-bit RGB or RGBA: 16-bit samples are cut to 8,
    // sub-byte samples are unpacked, palettes and grey become RGB, and a tRNS chunk becomes an
    // alpha channel.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Lets png_read_image run every interlace pass itself.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    // After png_read_update_info the channel count reflects the transforms, and this check guards
    // the row arithmetic below.
    if (channels != 3 && channels != 4) png_error(png, "unexpected pixel layout");
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(size_t(width) * height * size_t(channels), 0);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + size_t(y) * width * size_t(channels);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool write_png_file(const std::string& path, const PngImage& image) {
    std::vector<uint8_t> bytes = encode_png(image);
    return !bytes.empty() && write_whole_file(path, bytes.data(), bytes.size());
}

bool read_png_file(const std::string& path, PngImage& image, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) {
        if (reason) *reason = "cannot read " + path;
        return false;
    }
    return decode_png(bytes.data(), bytes.size(), image, reason);
}
