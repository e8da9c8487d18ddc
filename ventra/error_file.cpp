#include "ventra/error_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The length of the text's whole characters: a lead byte (0x80 or more) takes
// the byte after it along.
size_t whole_characters(const std::string& text) {
    size_t i = 0;
    while (i < text.size())
        i += uint8_t(text[i]) >= 0x80 ? 2 : 1;
    return i > text.size() ? text.size() - 1 : text.size();
}
} // namespace

ErrorFile read_error_file(const std::string& path, uid_t owner, size_t limit) {
    ErrorFile file;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) file.state = ErrorFileState::ignored;
        return file;
    }
    file.state = ErrorFileState::ignored;
    // Checked on the open file itself, so that the name cannot be swapped for a
    // link between the check and the read; O_NONBLOCK keeps a FIFO from blocking.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return file;
    bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner;
    std::string text;
    bool cut = false;
    if (ours) {
        char buffer[4096];
        while (text.size() < limit) {
            ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ours = false;
                break;
            }
            if (n == 0) break;
            text.append(buffer, size_t(n));
        }
        // One byte more tells whether the file goes on (it may grow while read).
        char more;
        ssize_t n;
        while ((n = read(fd, &more, 1)) < 0 && errno == EINTR) {
        }
        cut = n > 0;
    }
    close(fd);
    if (!ours) return file;
    if (cut) text.resize(whole_characters(text));
    file.state = ErrorFileState::readable;
    file.text = std::move(text);
    file.cut = cut;
    return file;
}
