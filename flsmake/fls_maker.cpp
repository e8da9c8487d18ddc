#include "flsmake/fls_maker.h"

#include "flsmake/fls_file.h"
#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxFlsPath = 255;

// The variant's name: the fls path less its last three characters, then "T510".
// Characters are counted as UTF-8 sequences so a name is never cut inside one.
bool variant_path(const std::string& fls_path, std::string& variant) {
    if (fls_path.size() > kMaxFlsPath) return false;
    size_t end = fls_path.size();
    for (int dropped = 0; dropped < 3; ++dropped) {
        if (end == 0) return false;
        --end;
        while (end > 0 && (static_cast<unsigned char>(fls_path[end]) & 0xC0) == 0x80)
            --end;
    }
    variant = fls_path.substr(0, end) + "T510";
    return true;
}

// A function's name becomes a file of the current directory and nothing else:
// a name that would reach another directory is refused like one that cannot be
// created.
bool function_file_name(const FlsEntry& entry, std::string& file_name) {
    std::string_view name(entry.name, strnlen(entry.name, sizeof entry.name));
    if (!gb2312_to_utf8(name, file_name)) return false;
    return !file_name.empty() && file_name != "." && file_name != ".." &&
           file_name.find('/') == std::string::npos;
}

// Writes bytes [offset, offset + length) of the library, as far as the library goes.
bool write_part(const std::string& path, const std::vector<uint8_t>& text, size_t offset,
                size_t length) {
    offset = std::min(offset, text.size());
    length = std::min(length, text.size() - offset);
    return save_whole_file(path, text.data() + offset, length) == SaveError::none;
}

void split_library(const std::vector<uint8_t>& text, const FlsIndex& index) {
    const FlsHeader& h = index.header;
    int32_t common_length = int32_t(h.common_length);
    write_part("comm", text, h.common_offset, common_length > 0 ? size_t(common_length) : 0);

    for (const FlsEntry& entry : index.entries) {
        std::string name;
        if (!function_file_name(entry, name) ||
            !write_part(name, text, entry.offset, entry.length)) {
            std::fputs("Dvide functions fail.", stdout);
            return;
        }
    }
}

// Saves one of the two index files; a refused one is named in refused.
bool save_index(const std::string& path, const std::vector<uint8_t>& bytes, std::string* refused) {
    SaveError error = save_whole_file(path, bytes.data(), bytes.size());
    if (error == SaveError::not_a_file && refused) *refused = path;
    return error == SaveError::none;
}

} // namespace

bool make_fls(const std::string& library_path, const std::string& fls_path, bool split,
              std::string* refused) {
    std::string variant;
    if (!variant_path(fls_path, variant)) return false;

    std::vector<uint8_t> text;
    FlsIndex index;
    if (!read_whole_file(library_path, text) || !index_library(text, index)) return false;

    std::vector<uint8_t> bytes = encode_fls(index, false);
    if (!save_index(fls_path, bytes, refused)) return false;

    if (split) split_library(text, index);

    bytes = encode_fls(index, true);
    return save_index(variant, bytes, refused);
}

int flsmake_main(int argc, const char* const* argv) {
    bool split = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !split) {
        std::fputs("Usage:cmd + [-d] + libfilename + flsfilename\n", stdout);
        return 1;
    }
    std::string refused;
    bool ok = make_fls(argv[argc - 2], argv[argc - 1], split, &refused);
    // Writing into a device or a FIFO is refused; a script learns it from the status.
    if (!refused.empty()) std::printf("%s is not a plain file.\n", refused.c_str());
    std::fputs(ok ? "Make fls ok.\n" : "Make fls fail.\n", stdout);
    std::fflush(stdout);
    return refused.empty() ? 0 : 1;
}
