#include "flsmake/fls_maker.h"

#include "platform/byte_file.h"
#include "flsmake/fls_file.h"
#include "platform/gb2312.h"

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
    ByteFile file;
    if (!file.open_create(path)) return false;
    offset = std::min(offset, text.size());
    length = std::min(length, text.size() - offset);
    file.write(text.data() + offset, length);
    return file.close();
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

} // namespace

bool make_fls(const std::string& library_path, const std::string& fls_path, bool split) {
    std::string variant;
    if (!variant_path(fls_path, variant)) return false;

    std::vector<uint8_t> text;
    FlsIndex index;
    if (!read_whole_file(library_path, text) || !index_library(text, index)) return false;

    std::vector<uint8_t> bytes = encode_fls(index, false);
    if (!write_whole_file(fls_path, bytes.data(), bytes.size())) return false;

    if (split) split_library(text, index);

    bytes = encode_fls(index, true);
    return write_whole_file(variant, bytes.data(), bytes.size());
}

int flsmake_main(int argc, const char* const* argv) {
    bool split = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !split) {
        std::fputs("Usage:cmd + [-d] + libfilename + flsfilename\n", stdout);
        return 1;
    }
    bool ok = make_fls(argv[argc - 2], argv[argc - 1], split);
    std::fputs(ok ? "Make fls ok.\n" : "Make fls fail.\n", stdout);
    std::fflush(stdout);
    return 0;
}
