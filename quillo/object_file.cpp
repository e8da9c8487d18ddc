/*
 * Turns an ObjectFile into text and back, and writes and removes error files in the temporary
 * directory. The text is a magic line, one "source" row, one "line <label> <number>" row per
 * entry, the header end marker, then the assembly as it stands. write_object_text and
 * read_object_text keep that same layout. The two error-file functions build the same path with
 * error_path. write_error_file first removes an earlier file of ours, so that the exclusive create
 * that follows can succeed.
 */
#include "quillo/object_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gb2312.h"
#include "platform/temp_directory.h"

std::string write_object_text(const ObjectFile& object) {
    std::string name;
    // Carriage returns and newlines are dropped because the header is read row by row, and a
    // newline inside the name would end its row early.
    for (char c : object.source_name)
        if (c != '\n' && c != '\r') name += c;
    std::string text = std::string(OBJECT_MAGIC) + "\nsource " + name + "\n";
    for (const auto& [label, line] : object.lines)
        text += "line " + label + " " + std::to_string(line) + "\n";
    // Nothing after the marker is escaped, so the assembly may hold any text, including a line
    // equal to the marker.
    return text + OBJECT_HEADER_END + "\n" + object.assembly;
}

bool read_object_text(const std::string& text, ObjectFile& object, std::string& error) {
    size_t first = text.find('\n');
    if (first == std::string::npos || text.compare(0, first, OBJECT_MAGIC) != 0) {
        error = "不是Quillo目标文件";
        return false;
    }
    size_t at = first + 1;
    for (;;) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            error = "目标文件不完整";
            return false;
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Only the first row equal to the marker ends the header, and everything after it, even
        // nothing, becomes the assembly.
        if (line == OBJECT_HEADER_END) break;
        // Each source row replaces the name from an earlier one.
        if (line.rfind("source ", 0) == 0) object.source_name = line.substr(7);
        if (line.rfind("line ", 0) == 0) {
            // A row that does not read is left out: it only costs a line number.
            size_t blank = line.rfind(' ');
            char* end = nullptr;
            long number = std::strtol(line.c_str() + blank + 1, &end, 10);
            // A row is kept only if blank > 5 (a non-empty label), the number runs to the end of
            // the row and it lies in 1…65535. For "line L 12", blank is 6, the label is "L" and
            // the number is 12.
            if (blank > 5 && *end == '\0' && number > 0 && number <= 65535)
                object.lines.push_back({line.substr(5, blank - 5), int(number)});
        }
    }
    object.assembly = text.substr(at);
    return true;
}

namespace {
std::string error_path(const char* name) {
    return temp_directory() + name;
}

// A file in the shared temporary directory is ours when it is a plain file we own.
bool ours(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}
} // namespace

void remove_error_file(const char* name) {
    std::string path = error_path(name);
    if (ours(path)) unlink(path.c_str());
}

bool write_error_file(const char* name, const std::string& utf8_text) {
    std::string path = error_path(name);
    // A file left by another user stays in place, and then the open fails.
    remove_error_file(name);
    // Never through a link another user left there, never into their file.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    std::string text;
    // Text that does not convert is written in UTF-8 as it stands.
    if (!utf8_to_gb2312(utf8_text, text)) text = utf8_text;
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // A failed close also gives false.
    return close(fd) == 0 && ok;
}
