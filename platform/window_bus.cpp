#include "platform/window_bus.h"

#include "platform/ipc_name.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kReplySize = 12;
constexpr size_t kMaxPeers = 64;
// A peer that leaves a message unfinished this long is dropped.
constexpr int64_t kStallMs = 2000;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void put32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

socklen_t window_address(const std::string& window_class, const std::string& title,
                         sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading zero byte, no file, gone with the process.
    std::string name =
        ipc_name("window", window_class + "\x1f" + title, sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size) {
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool read_all(int fd, uint8_t* bytes, size_t size) {
    while (size) {
        ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

struct WindowEndpoint::Peer {
    int fd = -1;
    std::vector<uint8_t> input;
    int64_t partial_since = 0; // when unfinished input began; 0 when none
};

WindowEndpoint::~WindowEndpoint() {
    close();
}

bool WindowEndpoint::create(const std::string& window_class, const std::string& title) {
    close();
    sockaddr_un address;
    socklen_t length = window_address(window_class, title, address);
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_listen < 0 || m_wake < 0 ||
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listen, 16) != 0) {
        close();
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_quit = false;
    m_posted.clear();
    m_timers.clear();
    return true;
}

bool WindowEndpoint::create_local() {
    close();
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_quit = false;
    m_posted.clear();
    m_timers.clear();
    return true;
}

void WindowEndpoint::close() {
    if (m_listen >= 0) ::close(m_listen);
    if (m_wake >= 0) ::close(m_wake);
    m_listen = m_wake = -1;
}

void WindowEndpoint::wake() {
    uint64_t one = 1;
    if (m_wake >= 0) (void)!write(m_wake, &one, sizeof one);
}

void WindowEndpoint::quit() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    wake();
}

void WindowEndpoint::post(WindowMessage message) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_posted.push_back(std::move(message));
    }
    wake();
}

void WindowEndpoint::set_timer(uint32_t id, int period_ms) {
    if (period_ms < 1) period_ms = 1;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
        m_timers.push_back({id, period_ms, now_ms() + period_ms});
    }
    wake();
}

void WindowEndpoint::kill_timer(uint32_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

// Handles every complete message in the peer's input; false drops the peer.
void WindowEndpoint::handle(Peer& peer, const WindowHandler& handler) {
    size_t at = 0;
    while (at < peer.input.size()) {
        WindowFrame frame = decode_window_frame(peer.input.data() + at, peer.input.size() - at);
        if (frame.status == WindowFrame::refused) {
            ::close(peer.fd);
            peer.fd = -1;
            return;
        }
        if (frame.status == WindowFrame::partial) break;
        at += frame.size;
        const WindowMessage& message = frame.message;
        int64_t result = handler(message);
        if (frame.send) {
            uint8_t reply[kReplySize];
            put32(reply, kWindowFrameMagic);
            std::memcpy(reply + 4, &result, 8);
            // A sender that does not read its replies is dropped, not waited for.
            if (::send(peer.fd, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT) !=
                ssize_t(sizeof reply)) {
                ::close(peer.fd);
                peer.fd = -1;
                return;
            }
        }
        if (m_quit) break;
    }
    peer.input.erase(peer.input.begin(), peer.input.begin() + long(at));
    peer.partial_since =
        peer.input.empty() ? 0 : (peer.partial_since ? peer.partial_since : now_ms());
}

void WindowEndpoint::run(const WindowHandler& handler) {
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    for (;;) {
        // Local posts and timers first, then the sockets.
        std::deque<WindowMessage> posted;
        std::vector<uint32_t> fired;
        int timeout = -1;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_quit) break;
            posted.swap(m_posted);
            int64_t now = now_ms();
            for (Timer& t : m_timers) {
                if (t.due_ms <= now) {
                    fired.push_back(t.id);
                    // A late tick is not made up for: the next is a period away.
                    t.due_ms = now + t.period_ms;
                }
                int64_t wait = t.due_ms - now;
                if (timeout < 0 || wait < timeout) timeout = int(wait);
            }
        }
        for (WindowMessage& message : posted) {
            handler(message);
            if (m_quit) break;
        }
        for (uint32_t id : fired) {
            if (m_quit) break;
            handler(WindowMessage{kTimerMessage, id, 0, {}});
        }
        if (m_quit) break;
        if (!posted.empty() || !fired.empty()) timeout = 0;

        int64_t now = now_ms();
        for (Peer& peer : peers) {
            if (peer.partial_since && now - peer.partial_since > kStallMs) {
                ::close(peer.fd);
                peer.fd = -1;
            } else if (peer.partial_since) {
                int left = int(kStallMs - (now - peer.partial_since)) + 1;
                if (timeout < 0 || left < timeout) timeout = left;
            }
        }
        std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });

        fds.clear();
        fds.push_back({m_listen, POLLIN, 0});
        fds.push_back({m_wake, POLLIN, 0});
        for (const Peer& peer : peers)
            fds.push_back({peer.fd, POLLIN, 0});
        int ready = poll(fds.data(), nfds_t(fds.size()), timeout);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (fds[1].revents) {
            uint64_t count;
            (void)!read(m_wake, &count, sizeof count);
        }
        for (size_t i = 0; i < peers.size() && !m_quit; ++i) {
            Peer& peer = peers[i];
            if (!fds[i + 2].revents) continue;
            uint8_t buffer[65536];
            ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                ::close(peer.fd);
                peer.fd = -1;
                continue;
            }
            peer.input.insert(peer.input.end(), buffer, buffer + n);
            handle(peer, handler);
        }
        if (m_listen >= 0 && (fds[0].revents & POLLIN)) {
            for (;;) {
                int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                if (peers.size() >= kMaxPeers || !same_user(fd)) {
                    ::close(fd);
                    continue;
                }
                peers.push_back(Peer{fd, {}, 0});
            }
        }
    }
    for (Peer& peer : peers)
        if (peer.fd >= 0) ::close(peer.fd);
}

struct WindowRef::Link {
    ~Link() {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    std::mutex lock;
};

WindowRef find_window(const std::string& window_class, const std::string& title) {
    WindowRef ref;
    sockaddr_un address;
    socklen_t length = window_address(window_class, title, address);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ref;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || !same_user(fd)) {
        ::close(fd);
        return ref;
    }
    ref.m_link = std::make_shared<WindowRef::Link>();
    ref.m_link->fd = fd;
    return ref;
}

namespace {
bool write_message(int fd, bool send, const WindowMessage& message) {
    const std::vector<uint8_t> frame = encode_window_frame(send, message);
    return !frame.empty() && write_all(fd, frame.data(), frame.size());
}
} // namespace

bool WindowRef::send(const WindowMessage& message, int64_t* result) const {
    if (!m_link) return false;
    std::lock_guard<std::mutex> hold(m_link->lock);
    if (m_link->fd < 0 || !write_message(m_link->fd, true, message)) return false;
    uint8_t reply[kReplySize];
    if (!read_all(m_link->fd, reply, sizeof reply) || get32(reply) != kWindowFrameMagic) {
        // A window that answers with anything else is treated as gone.
        ::close(m_link->fd);
        m_link->fd = -1;
        return false;
    }
    if (result) std::memcpy(result, reply + 4, 8);
    return true;
}

bool WindowRef::post(const WindowMessage& message) const {
    if (!m_link) return false;
    std::lock_guard<std::mutex> hold(m_link->lock);
    return m_link->fd >= 0 && write_message(m_link->fd, false, message);
}
