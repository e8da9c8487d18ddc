// zqasm: a two-pass assembler for the device machine's instruction set. It turns
// assembly text (UTF-8) into a machine image and wraps the image in a device
// program file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ListingEntry {
    int line;        // 1-based source line
    uint32_t offset; // machine-memory offset of the first byte
    std::vector<uint8_t> bytes;
};

struct Assembly {
    std::vector<uint8_t> image;              // placed at machine-memory offset 0
    std::vector<std::string> errors;         // "line N: message"
    std::map<std::string, uint32_t> symbols; // labels and constants
    std::vector<ListingEntry> listing;       // one entry per line that emits bytes
};

// True when the source assembled without errors.
bool assemble(std::string_view source, Assembly& out);

// "ZQE", a zero byte and 12 zero header bytes, then the image.
std::vector<uint8_t> program_file(const std::vector<uint8_t>& image);

// Offsets, bytes and source lines, one line of text each.
std::string listing_text(const Assembly& assembly, std::string_view source);
