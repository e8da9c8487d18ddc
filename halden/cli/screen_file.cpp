/*
 * Writes the emulated screen out as a picture or as text. The file's suffix picks the format: PBM
 * stores one bit per pixel taken from IsInk. PNG keeps the screen's own colours, read from its
 * bottom-up blue-green-red pixel buffer.
 */
#include "halden/cli/screen_file.h"

#include <vector>

#include "halden/device/emu_screen.h"
#include "platform/byte_file.h"
#include "platform/png_file.h"

namespace {
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<uint8_t> pbm_of(const EmuScreen& screen) {
    std::string head =
        "P4\n" + std::to_string(screen.Width()) + " " + std::to_string(screen.Height()) + "\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    // Each row is rounded up to whole bytes: a width of 10 takes 2 bytes, and the 6 spare bits
    // stay 0.
    size_t row_bytes = size_t(screen.Width() + 7) / 8;
    for (int y = 0; y < screen.Height(); ++y) {
        size_t start = out.size();
        out.resize(start + row_bytes, 0);
        for (int x = 0; x < screen.Width(); ++x)
            if (screen.IsInk(x, y)) out[start + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return out;
}

// The picture is kept bottom-up as blue, green, red.
std::vector<uint8_t> png_of(const EmuScreen& screen) {
    int width = screen.Width();
    int height = screen.Height();
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    const uint8_t* pixels = screen.Pixels();
    // With no pixel buffer the loop is skipped, and a picture of zeros (all black) is encoded.
    for (int y = 0; y < height && pixels; ++y) {
        for (int x = 0; x < width; ++x) {
            // Output row y reads source row height-1-y, and the bytes are swapped into red, green,
            // blue order.
            const uint8_t* bgr = pixels + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
            uint8_t* out = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
    }
    return encode_png_rgb(uint32_t(width), uint32_t(height), rgb.data());
}
} // namespace

bool write_screen_file(const EmuScreen& screen, const std::string& path) {
    // Only an exact lower-case ".pbm" ending chooses PBM; ".PBM" is written as PNG.
    std::vector<uint8_t> bytes = ends_with(path, ".pbm") ? pbm_of(screen) : png_of(screen);
    return write_whole_file(path, bytes.data(), bytes.size());
}

std::string screen_as_text(const EmuScreen& screen) {
    std::string text;
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x)
            text += screen.IsInk(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}
