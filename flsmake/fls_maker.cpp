#include "flsmake/fls_maker.h"

#include "flsmake/fls_file.h"
#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/replacing_file.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr size_t kMaxFlsPath = 255;

// The variant's name: the fls path less its last three characters, then "T510".
// Characters are counted as UTF-8 sequences so a name is never cut inside one.
bool variant_path(const std::string& fls_path, std::string& variant, std::string& problem) {
    if (fls_path.size() > kMaxFlsPath) {
        problem = fls_path + ": an fls path is at most 255 bytes";
        return false;
    }
    size_t end = fls_path.size();
    for (int dropped = 0; dropped < 3; ++dropped) {
        if (end == 0) {
            problem = fls_path + ": an fls path needs more than 3 characters";
            return false;
        }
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
bool function_file_name(const FlsEntry& entry, size_t number, std::string& file_name,
                        std::string& problem) {
    std::string_view name(entry.name, strnlen(entry.name, sizeof entry.name));
    problem.clear();
    const std::string function = "function " + std::to_string(number);
    if (!gb2312_to_utf8(name, file_name)) {
        problem = function + ": its name is no GB2312 text";
        return false;
    }
    if (file_name.empty())
        problem = function + " has no name";
    else if (file_name == "." || file_name == ".." || file_name.find('/') != std::string::npos)
        problem = function + ": " + printable(file_name) + " cannot be a file name";
    return problem.empty();
}

bool write_all(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= size_t(written);
    }
    return true;
}

// Writes bytes [offset, offset + length) of the library, as far as the library
// goes, into a new file: whatever has the name already stays as it is, and a
// link is not followed. A file that could not be written whole is removed.
bool write_part(const std::string& path, const std::vector<uint8_t>& text, size_t offset,
                size_t length, std::string& problem) {
    offset = std::min(offset, text.size());
    length = std::min(length, text.size() - offset);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = errno == EEXIST ? printable(path) + " exists already and is not replaced"
                                  : "cannot write " + printable(path) + ": " + std::strerror(errno);
        return false;
    }
    bool written = write_all(fd, text.data() + offset, length);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return true;
    ::unlink(path.c_str());
    problem = "cannot write " + printable(path) + ": " + std::strerror(error);
    return false;
}

void split_library(const std::vector<uint8_t>& text, const FlsIndex& index,
                   std::vector<std::string>& problems) {
    const FlsHeader& h = index.header;
    int32_t common_length = int32_t(h.common_length);
    std::string problem;
    if (!write_part("comm", text, h.common_offset, common_length > 0 ? size_t(common_length) : 0,
                    problem))
        problems.push_back(problem);

    for (size_t i = 0; i < index.entries.size(); ++i) {
        const FlsEntry& entry = index.entries[i];
        std::string name;
        if (!function_file_name(entry, i + 1, name, problem) ||
            !write_part(name, text, entry.offset, entry.length, problem)) {
            std::fputs("Dvide functions fail.", stdout);
            problems.push_back(problem);
            return;
        }
    }
}

// Saves one of the two index files.
bool save_index(const std::string& path, const std::vector<uint8_t>& bytes,
                std::vector<std::string>& problems) {
    SaveError error = save_whole_file(path, bytes.data(), bytes.size());
    if (error == SaveError::not_a_file) problems.push_back(path + " is not a plain file");
    if (error == SaveError::cannot_write) problems.push_back("cannot write " + path);
    return error == SaveError::none;
}

} // namespace

FlsOutcome make_fls(const std::string& library_path, const std::string& fls_path, bool split) {
    FlsOutcome outcome;
    std::string variant, problem;
    if (!variant_path(fls_path, variant, problem)) {
        outcome.problems.push_back(problem);
        return outcome;
    }

    std::vector<uint8_t> text;
    FlsIndex index;
    errno = 0;
    if (!read_whole_file(library_path, text)) {
        problem = "cannot read " + library_path;
        if (errno) problem += std::string(": ") + std::strerror(errno);
        outcome.problems.push_back(problem);
        return outcome;
    }
    if (!index_library(text, index, &problem)) {
        outcome.problems.push_back(library_path + ": " + problem);
        return outcome;
    }

    std::vector<uint8_t> bytes = encode_fls(index, false);
    if (!save_index(fls_path, bytes, outcome.problems)) return outcome;

    if (split) split_library(text, index, outcome.problems);

    bytes = encode_fls(index, true);
    outcome.made = save_index(variant, bytes, outcome.problems);
    return outcome;
}

int flsmake_main(int argc, const char* const* argv) {
    bool split = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !split) {
        std::fputs("Usage:cmd + [-d] + libfilename + flsfilename\n", stdout);
        return 1;
    }
    FlsOutcome outcome = make_fls(argv[argc - 2], argv[argc - 1], split);
    std::fputs(outcome.made ? "Make fls ok.\n" : "Make fls fail.\n", stdout);
    std::fflush(stdout);
    // The outcome line is the one scripts of old read; the status and the
    // reasons tell a failed split or make apart from a whole one.
    for (const std::string& problem : outcome.problems)
        std::fprintf(stderr, "flsmake: %s\n", problem.c_str());
    return outcome.made && outcome.problems.empty() ? 0 : 1;
}
