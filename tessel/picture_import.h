// Picture files as they enter a library. Bitmap files are kept as they are; a
// PNG picture becomes a 24-bit bitmap file named with ".bmp", fully transparent
// pixels turned magenta (the device's transparent colour). GIF and JPEG pictures
// need an image reader (the dialog program's, see image_reader_import.h). Any
// other file is kept as it is, as the library keeps any file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImportedPicture {
    std::string name; // UTF-8, without directory
    std::vector<uint8_t> data;
};

enum class ImportResult { imported, unreadable, needs_image_reader };

ImportResult import_picture_file(const std::string& path, ImportedPicture& picture);

// The name a converted picture is stored under: the file name with ".bmp" in
// place of its extension.
std::string bitmap_name(const std::string& file_name);
// A 24-bit bitmap file of 8-bit R, G, B, A pixels (top row first), alpha 0
// becoming magenta.
std::vector<uint8_t> bitmap_from_rgba(int width, int height, const uint8_t* rgba);

// The signature of a picture only an image reader takes.
bool needs_image_reader(const std::vector<uint8_t>& bytes);
