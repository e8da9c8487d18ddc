/*
 * Stores, reads and finds the editor's recovery copies. A copy's file name is built from a cleaned
 * stem of the source's file name, a 64-bit FNV-1a hash of the full path, and the writer's process
 * id. write_recovery_copy and remove_recovery_copy address a copy by those three, and
 * read_recovery_copy parses and checks the header. copies_to_offer scans the folder by name
 * prefix, keeps copies whose stored path matches and whose writer is gone, and sorts them newest
 * first.
 */
#include "halden/editing/recovery_copy.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/byte_file.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/user_data.h"

namespace {
constexpr std::string_view MAGIC = "quillo-recovery 1\n";
// The size limit handed to read_whole_file: 256 << 20 = 268435456 bytes, i.e. 256 MiB.
constexpr size_t MAX_COPY_BYTES = size_t(256) << 20;

uint64_t fnv1a64(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The name's first part: the source's file name, only letters, digits, '.', '-'
// and '_' kept, so that no name in it can reach out of the folder or confuse a
// terminal.
std::string name_stem(const std::string& source_path) {
    if (source_path.empty()) return "untitled";
    std::string base = std::filesystem::path(source_path).filename().string();
    std::string stem;
    for (char c : base) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        stem += plain ? c : '_';
        // At most 40 characters are kept; each non-ASCII byte becomes its own '_'.
        if (stem.size() >= 40) break;
    }
    // A leading '_' keeps the name from being empty or hidden: ".bashrc" becomes "_.bashrc".
    return stem.empty() || stem.front() == '.' ? "_" + stem : stem;
}

std::string hash_text(const std::string& source_path) {
    // Sixteen hex digits plus the terminating NUL.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(fnv1a64(source_path)));
    return hex;
}

// "stem-hash-" begins every copy of one source.
std::string name_prefix(const std::string& source_path) {
    return name_stem(source_path) + "-" + hash_text(source_path) + "-";
}
} // namespace

std::string recovery_folder() {
    std::string data = user_data_folder();
    return data.empty() ? std::string() : join_path(data, "recovery");
}

std::string recovery_file_name(const std::string& source_path, long pid) {
    return name_prefix(source_path) + std::to_string(pid) + ".recovery";
}

bool write_recovery_copy(const std::string& folder, const std::string& source_path, long pid,
                         std::string_view text) {
    // The header is line-based, so a path with a newline could not be read back. An error in
    // making the folder is ignored here; the save's result alone decides.
    if (folder.empty() || source_path.find('\n') != std::string::npos) return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string bytes(MAGIC);
    // Pid line, path line, then an empty line before the text. For pid 4711 and an empty path this
    // is "4711\n\n\n", so the reader must accept an empty path line.
    bytes += std::to_string(pid) + "\n" + source_path + "\n\n";
    bytes += text;
    return save_whole_file(join_path(folder, recovery_file_name(source_path, pid)), bytes.data(),
                           bytes.size()) == SaveError::none;
}

void remove_recovery_copy(const std::string& folder, const std::string& source_path, long pid) {
    if (folder.empty()) return;
    std::remove(join_path(folder, recovery_file_name(source_path, pid)).c_str());
}

bool read_recovery_copy(const std::string& file, RecoveryCopy& copy) {
    std::vector<uint8_t> raw;
    if (!read_whole_file(file, raw, MAX_COPY_BYTES)) return false;
    std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (bytes.substr(0, MAGIC.size()) != MAGIC) return false;
    bytes.remove_prefix(MAGIC.size());
    size_t end = bytes.find('\n');
    // The pid line must hold 1 to 18 digits, which keeps the accumulated value below 10^18.
    if (end == std::string_view::npos || end == 0 || end > 18) return false;
    long pid = 0;
    for (char c : bytes.substr(0, end)) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
    }
    bytes.remove_prefix(end + 1);
    end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    std::string path(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    // The blank line after the path is required; everything after it, to the end of the file, is
    // the text.
    if (bytes.empty() || bytes.front() != '\n') return false;
    bytes.remove_prefix(1);
    copy.file = file;
    copy.pid = pid;
    copy.source_path = path;
    copy.text = std::string(bytes);
    return true;
}

bool process_is_running(long pid) {
    if (pid <= 0) return false;
    // EPERM means the process exists but cannot be signalled by this user, so it still counts as
    // running.
    if (kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    // A process killed a moment ago may linger as a zombie until its parent
    // collects it: it writes no copy any more.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // Without a readable stat line the process is taken to be running.
    if (!std::getline(stat, text)) return true;
    // The command name sits in parentheses and may itself contain ')', so the last one is
    // searched; the state letter follows after one space.
    size_t name_end = text.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= text.size() ||
           text[name_end + 2] != 'Z';
}

std::vector<RecoveryCopy> copies_to_offer(const std::string& folder, const std::string& source_path,
                                          std::string_view file_text, const ProcessCheck& running) {
    std::vector<std::pair<std::filesystem::file_time_type, RecoveryCopy>> found;
    if (folder.empty()) return {};
    const std::string prefix = name_prefix(source_path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The prefix includes the hash, so other sources' copies are skipped without being read.
        if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(error)) continue;
        RecoveryCopy copy;
        // The path inside decides: two paths whose hashes meet stay apart.
        if (!read_recovery_copy(entry.path().string(), copy) || copy.source_path != source_path)
            continue;
        if (running(copy.pid)) continue;
        // Identical copies are deleted only for a source with a file; copies of windows without a
        // file are always offered.
        if (!source_path.empty() && copy.text == file_text) {
            std::filesystem::remove(entry.path(), error);
            continue;
        }
        found.emplace_back(entry.last_write_time(error), std::move(copy));
    }
    // Sorted by modification time, newest first.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RecoveryCopy> copies;
    for (auto& item : found)
        copies.push_back(std::move(item.second));
    return copies;
}
