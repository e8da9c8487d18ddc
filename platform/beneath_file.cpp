#include "platform/beneath_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_walkForced{false};

constexpr mode_t kCreateMode = 0666;

// Descriptor owned for the length of a scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// The kernel resolves the whole name beneath the folder and refuses every link.
// -2 when it has no openat2, so the walk must do.
int open_resolved(int folder, const std::string& name, int flags) {
    open_how how{};
    how.flags = uint64_t(flags);
    how.mode = flags & O_CREAT ? kCreateMode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
        long fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        if (fd >= 0) return int(fd);
        // A rename elsewhere in the tree during the look-up asks for another try.
        if (errno == EAGAIN) continue;
        // No openat2, or a sandbox that refuses unknown calls with EPERM: the
        // walk is as strict, and where EPERM was the file's own answer, the walk
        // meets it again.
        if (errno == ENOSYS || errno == E2BIG || errno == EPERM) return -2;
        return -1;
    }
    return -1;
}

// One part at a time, none of them a link and none "..".
int open_walked(int folder, const std::string& name, int flags) {
    Fd here(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (here.get() < 0) return -1;
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        const bool last = end == std::string::npos;
        if (last) end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part == "..") {
            errno = EXDEV;
            return -1;
        }
        if (last) {
            if (part.empty() || part == ".") {
                errno = ENXIO; // a folder
                return -1;
            }
            return openat(here.get(), part.c_str(), flags | O_NOFOLLOW, kCreateMode);
        }
        if (part.empty() || part == ".") continue;
        int next = openat(here.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        here.reset(next);
    }
}

} // namespace

int open_beneath(const std::string& base, const std::string& name, int flags) {
    if (name.empty() || name[0] == '/') {
        errno = ENOENT;
        return -1;
    }
    Fd folder(open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return -1;
    // Without O_NONBLOCK a FIFO with no peer would hold the open for ever.
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = g_walkForced ? -2 : open_resolved(folder.get(), name, flags);
    if (fd == -2) fd = open_walked(folder.get(), name, flags);
    if (fd < 0) {
        // A link on the way (ELOOP, or ENOTDIR for a link where a folder should
        // be) and a name that climbs out look like a missing file.
        if (errno == ELOOP || errno == EXDEV || errno == ENOTDIR)
            errno = ENOENT;
        else if (errno == EISDIR)
            errno = ENXIO;
        return -1;
    }
    Fd file(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = ENXIO;
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
    return file.release();
}

std::FILE* fopen_beneath(const std::string& base, const std::string& name, const char* mode) {
    const std::string m = mode;
    int flags;
    if (m == "rb")
        flags = O_RDONLY;
    else if (m == "rb+" || m == "r+b")
        flags = O_RDWR;
    else if (m == "wb")
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (m == "wb+" || m == "w+b")
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_beneath(base, name, flags);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, mode);
    if (!stream) {
        int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return stream;
}

void force_beneath_walk(bool forced) {
    g_walkForced = forced;
}
