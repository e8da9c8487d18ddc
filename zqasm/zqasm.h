// zqasm: a two-pass assembler for the device machine's instruction set. It turns
// assembly text (UTF-8) into a machine image and wraps the image in a device
// program file.
#pragma once

#include <cstdint>
#include <functional>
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

// Gives the bytes of the file a `.incbin "NAME"` names, or false with a message.
// The assembler hands over only relative names without ".." parts.
using IncludeResolver =
    std::function<bool(const std::string& name, std::vector<uint8_t>& bytes, std::string& error)>;

// True when the source assembled without errors. Without a resolver every
// .incbin is an error.
bool assemble(std::string_view source, Assembly& out, const IncludeResolver& resolver = {});

// Looks a name up in the folders in order: the first that holds a readable file
// of that name gives its bytes.
IncludeResolver folder_resolver(std::vector<std::string> folders);

// "ZQE", a zero byte and 12 zero header bytes, then the image.
std::vector<uint8_t> program_file(const std::vector<uint8_t>& image);

// Offsets, bytes and source lines, one line of text each.
std::string listing_text(const Assembly& assembly, std::string_view source);
