#include "ventra/error_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/byte_file.h"

ErrorFile read_error_file(const std::string& path, uid_t owner) {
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
    bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner &&
                uint64_t(info.st_size) <= kMaxWholeFile;
    std::string text;
    if (ours) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || text.size() + size_t(n) > kMaxWholeFile) {
                ours = false;
                break;
            }
            if (n == 0) break;
            text.append(buffer, size_t(n));
        }
    }
    close(fd);
    if (!ours) return file;
    file.state = ErrorFileState::readable;
    file.text = std::move(text);
    return file;
}
