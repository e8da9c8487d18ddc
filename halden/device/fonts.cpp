#include "halden/device/fonts.h"

#include <unistd.h>

#include "halden/device/font_layout.h"
#include "platform/byte_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <cstdlib>

uint8_t* g_font8 = nullptr;
size_t g_font8Size = 0;
uint8_t* g_font16 = nullptr;
size_t g_font16Size = 0;

namespace {

// Reads one font file whole. False when the file cannot be opened, which ends the
// loading; an allocation failure is reported and loading goes on.
bool load_font(const std::string& path, uint8_t*& font, size_t& size) {
    ByteFile file;
    if (!file.open_read(path)) {
        show_message_box("Can't find dll file!");
        return false;
    }
    long length = file.size();
    if (length < 0) {
        show_message_box("Can't find dll file!");
        return false;
    }
    // Nothing checks the size of a font, but a file too large to be one is refused
    // the way a failed allocation is. One spare byte keeps an empty file from looking
    // like a failed allocation; unread bytes stay zero, which draws blank rows.
    void* buffer = size_t(length) <= kMaxWholeFile ? std::calloc(size_t(length) + 1, 1) : nullptr;
    if (!buffer) {
        show_message_box("Malloc failed!");
        return true;
    }
    font = static_cast<uint8_t*>(buffer);
    size = size_t(length);
    file.read(font, size);
    return true;
}

} // namespace

// Beside the program in a build tree; installed, in the suite's folder
// PREFIX/lib/quillo, the program being in PREFIX/bin.
void load_fonts() {
    const std::string own = executable_directory();
    if (access(join_path(own, "emudict.dll").c_str(), R_OK) == 0)
        load_fonts(own);
    else
        load_fonts(join_path(own, "../lib/quillo"));
}

void load_fonts(const std::string& directory) {
    free_fonts();
    if (!load_font(join_path(directory, "emudict.dll"), g_font16, g_font16Size)) return;
    load_font(join_path(directory, "halden.dll"), g_font8, g_font8Size);
}

void free_fonts() {
    std::free(g_font8);
    std::free(g_font16);
    g_font8 = g_font16 = nullptr;
    g_font8Size = g_font16Size = 0;
}

const uint8_t* font8_glyph(uint8_t code) {
    size_t offset = size_t(code) * kFont8GlyphBytes;
    if (!g_font8 || offset + kFont8GlyphBytes > g_font8Size) return nullptr;
    return g_font8 + offset;
}

const uint8_t* font16_glyph(uint16_t code) {
    int number = font16_glyph_number(uint8_t(code >> 8), uint8_t(code));
    if (number < 0 || !g_font16) return nullptr;
    size_t offset = size_t(number) * kFont16GlyphBytes;
    if (offset + kFont16GlyphBytes > g_font16Size) return nullptr;
    return g_font16 + offset;
}
