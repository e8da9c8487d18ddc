#include "platform/window_socket.h"

#include "platform/bus_folder.h"
#include "platform/ipc_name.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::atomic<int> g_timeout_ms{10000};

bool plain_part(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    for (unsigned char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

// "Class.Title" where both are plain words (easy to find with ls), else a hash.
std::string socket_name(const std::string& window_class, const std::string& title) {
    if (plain_part(window_class) && plain_part(title)) return window_class + "." + title;
    return "w-" + ipc_hash(window_class + "\x1f" + title);
}

std::string window_label(const std::string& window_class, const std::string& title) {
    return "窗口 \"" + window_class + "/" + title + "\"";
}

// A socket address for path. One too long for sun_path goes through a
// descriptor of its folder, held in dir until the call is done.
struct Address {
    sockaddr_un un{};
    socklen_t length = 0;
    int dir = -1;
    Address() = default;
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;
    ~Address() {
        if (dir >= 0) ::close(dir);
    }
    bool set(const std::string& path) {
        un.sun_family = AF_UNIX;
        std::string name = path;
        if (name.size() >= sizeof un.sun_path) {
            size_t slash = path.rfind('/');
            dir = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) return false;
            name = "/proc/self/fd/" + std::to_string(dir) + path.substr(slash);
            if (name.size() >= sizeof un.sun_path) return false;
        }
        std::memcpy(un.sun_path, name.data(), name.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        return true;
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&un); }
};

enum class Probe { absent, stale, live, foreign };

// What sits behind a socket file that is in the way of a bind.
Probe probe(const Address& address) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Probe::live; // cannot tell: leave it be
    Probe found = Probe::live;
    if (connect(fd, address.get(), address.length) == 0)
        found = peer_is_same_user(fd) ? Probe::live : Probe::foreign;
    else if (errno == ECONNREFUSED)
        found = Probe::stale; // nobody listens: its process died
    else if (errno == ENOENT)
        found = Probe::absent;
    ::close(fd);
    return found;
}

} // namespace

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int window_bus_timeout_ms() {
    return g_timeout_ms;
}

void set_window_bus_timeout_ms(int milliseconds) {
    g_timeout_ms = milliseconds < 1 ? 1 : milliseconds;
}

void report_bus_trouble(const std::string& text) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> hold(lock);
    if (!reported.insert(text).second) return;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

namespace {
std::string socket_path(const std::string& window_class, const std::string& title, bool make) {
    BusFolder folder = bus_folder(make);
    if (folder.path.empty()) {
        if (!folder.problem.empty()) report_bus_trouble(folder.problem);
        return {};
    }
    return folder.path + "/" + socket_name(window_class, title);
}
} // namespace

std::string window_socket_path(const std::string& window_class, const std::string& title) {
    return socket_path(window_class, title, true);
}

bool peer_is_same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == geteuid();
}

namespace {

// Opens and locks the folder the socket file is in: who binds, replaces or
// removes a window's socket, and removes an empty folder, does it alone. -1
// when the folder is gone (removed by the last window of the namespace).
int lock_folder(const std::string& path) {
    int folder = open(path.substr(0, path.rfind('/')).c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (folder >= 0 &&
        (flock(folder, LOCK_EX) != 0 || fstat(folder, &st) != 0 || st.st_nlink == 0)) {
        ::close(folder);
        folder = -1;
    }
    return folder;
}

int bind_in_locked_folder(const std::string& window_class, const std::string& title,
                          const std::string& path, WindowSocketFile& file) {
    Address address;
    if (!address.set(path)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    bool bound = bind(fd, address.get(), address.length) == 0;
    if (!bound && errno == EADDRINUSE) {
        struct stat st;
        Probe found = lstat(path.c_str(), &st) != 0 ? Probe::absent
                      : !S_ISSOCK(st.st_mode)       ? Probe::live
                                                    : probe(address);
        if (found == Probe::foreign)
            report_bus_trouble(window_label(window_class, title) +
                               " 的套接字被其他用户占用，已替换");
        if (found != Probe::live) {
            unlink(path.c_str());
            bound = bind(fd, address.get(), address.length) == 0;
        }
    }
    struct stat st;
    if (bound && listen(fd, 16) == 0 && lstat(path.c_str(), &st) == 0) {
        file = WindowSocketFile{path, st.st_dev, st.st_ino, getpid()};
        return fd;
    }
    if (bound) unlink(path.c_str());
    ::close(fd);
    return -1;
}

} // namespace

int listen_window_socket(const std::string& window_class, const std::string& title,
                         WindowSocketFile& file) {
    file = WindowSocketFile{};
    // The namespace's folder may go between being made and being locked,
    // when its last window closes: then it is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string path = window_socket_path(window_class, title);
        if (path.empty()) return -1;
        int folder = lock_folder(path);
        if (folder < 0) continue;
        int fd = bind_in_locked_folder(window_class, title, path, file);
        ::close(folder); // and with it the lock
        return fd;
    }
    return -1;
}

void remove_window_socket(WindowSocketFile& file) {
    struct stat st;
    if (!file.path.empty() && file.maker == getpid()) {
        int folder = lock_folder(file.path);
        if (lstat(file.path.c_str(), &st) == 0 && st.st_dev == file.device &&
            st.st_ino == file.inode) {
            unlink(file.path.c_str());
            // The last window of a namespace takes its folder along.
            if (folder >= 0) rmdir(file.path.substr(0, file.path.rfind('/')).c_str());
        }
        if (folder >= 0) ::close(folder);
    }
    file = WindowSocketFile{};
}

int connect_window_socket(const std::string& window_class, const std::string& title) {
    // Looking makes no folder: a namespace without windows leaves nothing.
    const std::string path = socket_path(window_class, title, false);
    Address address;
    if (path.empty() || !address.set(path)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A listener that accepts nobody fills its queue; then connect says EAGAIN
    // at once rather than waiting, so we wait here, up to the time-out.
    const int64_t deadline = steady_ms() + window_bus_timeout_ms();
    for (;;) {
        if (connect(fd, address.get(), address.length) == 0) break;
        if (errno == EINTR) continue;
        if (errno == EAGAIN && steady_ms() < deadline) {
            usleep(5000);
            continue;
        }
        if (errno == EAGAIN)
            report_bus_trouble(window_label(window_class, title) + " 不接受连接（超时），不再等待");
        ::close(fd);
        return -1;
    }
    if (!peer_is_same_user(fd)) {
        report_bus_trouble(window_label(window_class, title) + " 属于其他用户，拒绝连接");
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {
// Waits until fd is ready for events or the deadline has passed.
bool wait_ready(int fd, short events, int64_t deadline_ms) {
    for (;;) {
        int64_t left = deadline_ms - steady_ms();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, int(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}
} // namespace

Transfer write_before(int fd, const uint8_t* bytes, size_t size, int64_t deadline_ms,
                      size_t* moved) {
    size_t done = 0;
    Transfer outcome = Transfer::done;
    while (done < size) {
        ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_ready(fd, POLLOUT, deadline_ms)) continue;
            outcome = Transfer::timed_out;
        } else {
            outcome = Transfer::closed;
        }
        break;
    }
    if (moved) *moved = done;
    return outcome;
}

Transfer read_before(int fd, uint8_t* bytes, size_t size, int64_t deadline_ms) {
    while (size) {
        ssize_t n = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_ready(fd, POLLIN, deadline_ms)) continue;
            return Transfer::timed_out;
        }
        return Transfer::closed;
    }
    return Transfer::done;
}
