/*
 * Reads a picture file and decides what the library stores. GIF and JPEG signatures are handed
 * back for an image reader. A PNG that decodes becomes a 24-bit bitmap under a .bmp name. Any
 * other file, and any PNG that fails to decode, is kept byte for byte. The name is set before the
 * signature check, so a needs_image_reader result still carries it.
 */
#include "tessel/picture_import.h"

#include <cstring>

#include "platform/byte_file.h"
#include "platform/png_file.h"
#include "tessel/bmp_writer.h"
#include "tessel/picture_library.h"

namespace {
bool starts_with(const std::vector<uint8_t>& bytes, const char* signature, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}
} // namespace

bool needs_image_reader(const std::vector<uint8_t>& bytes) {
    return starts_with(bytes, "GIF87a", 6) || starts_with(bytes, "GIF89a", 6) ||
           starts_with(bytes, "\xFF\xD8\xFF", 3);
}

std::string bitmap_name(const std::string& file_name) {
    size_t dot = file_name.find_last_of('.');
    // A leading dot counts as no extension: "a.b.png" gives "a.b.bmp", while ".hidden" gives
    // ".hidden.bmp".
    return (dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot)) + ".bmp";
}

std::vector<uint8_t> bitmap_from_rgba(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = rgba + 4 * i;
        // Only alpha 0 becomes magenta; a partly transparent pixel keeps its colour and loses its
        // alpha.
        pixels[i] = p[3] == 0 ? 0xFF00FF : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return encode_bmp24(width, height, pixels.data());
}

ImportResult import_picture_file(const std::string& path, ImportedPicture& picture) {
    std::vector<uint8_t> bytes;
    // On failure, picture is left untouched.
    if (!read_whole_file(path, bytes)) return ImportResult::unreadable;
    picture.name = file_name_of(path);
    if (needs_image_reader(bytes)) return ImportResult::needs_image_reader;
    PngImage png;
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n", 8) && decode_png(bytes.data(), bytes.size(), png)) {
        std::vector<uint8_t> rgba;
        // Four-channel pixels are used as they are; otherwise each pixel's three bytes get an
        // opaque alpha added.
        if (png.channels == 4) {
            rgba = std::move(png.pixels);
        } else {
            rgba.resize(size_t(png.width) * png.height * 4);
            for (size_t i = 0; i < size_t(png.width) * png.height; ++i) {
                std::memcpy(&rgba[4 * i], &png.pixels[3 * i], 3);
                rgba[4 * i + 3] = 0xFF;
            }
        }
        std::vector<uint8_t> converted =
            bitmap_from_rgba(int(png.width), int(png.height), rgba.data());
        // When conversion gives nothing (zero width or height), the PNG bytes and their name are
        // kept.
        if (!converted.empty()) {
            picture.name = bitmap_name(picture.name);
            bytes = std::move(converted);
        }
    }
    picture.data = std::move(bytes);
    return ImportResult::imported;
}
