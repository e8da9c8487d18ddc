#include "platform/window_bus.h"

#include "platform/window_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kReplySize = 12;
// Connections a window keeps at once. When all are taken, the one idle
// longest makes room for a newcomer; only peers in the middle of a message
// are never dropped for one (a stalled one goes after kStallMs anyway).
constexpr size_t kMaxPeers = 64;
// A peer that leaves a message unfinished this long is dropped.
constexpr int64_t kStallMs = 2000;

int64_t now_ms() {
    return steady_ms();
}

void put32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Bytes have arrived that the window has not read yet.
bool has_unread(int fd) {
    int pending = 0;
    return ioctl(fd, FIONREAD, &pending) != 0 || pending > 0;
}

} // namespace

struct WindowEndpoint::Peer {
    int fd = -1;
    std::vector<uint8_t> input;
    int64_t partial_since = 0; // when unfinished input began; 0 when none
    int64_t last_heard = 0;    // when it last sent anything (or connected)
};

WindowEndpoint::~WindowEndpoint() {
    close();
}

bool WindowEndpoint::create(const std::string& window_class, const std::string& title) {
    close();
    m_listen = listen_window_socket(window_class, title, m_file);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_listen < 0 || m_wake < 0) {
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
    remove_window_socket(m_file);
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

// Drops the peer idle longest when every place is taken; false when none is
// idle (each is in the middle of a message) and the newcomer must go.
bool WindowEndpoint::make_room(std::vector<Peer>& peers) {
    if (peers.size() < kMaxPeers) return true;
    Peer* idlest = nullptr;
    for (Peer& peer : peers)
        if (!peer.partial_since && !has_unread(peer.fd) &&
            (!idlest || peer.last_heard < idlest->last_heard))
            idlest = &peer;
    if (!idlest) return false;
    ::close(idlest->fd);
    peers.erase(peers.begin() + (idlest - peers.data()));
    return true;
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
            peer.last_heard = now_ms();
            peer.input.insert(peer.input.end(), buffer, buffer + n);
            handle(peer, handler);
        }
        if (m_listen >= 0 && (fds[0].revents & POLLIN)) {
            std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
            for (;;) {
                int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                if (!peer_is_same_user(fd) || !make_room(peers)) {
                    ::close(fd);
                    continue;
                }
                peers.push_back(Peer{fd, {}, 0, now_ms()});
            }
        }
    }
    for (Peer& peer : peers)
        if (peer.fd >= 0) ::close(peer.fd);
    // A window that serves no more is gone for others at once, though its
    // process may go on (or end without destructors).
    remove_window_socket(m_file);
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

struct WindowRef::Link {
    ~Link() {
        if (fd >= 0) ::close(fd);
    }
    // Makes the connection again after the window dropped it as idle; not
    // after a time-out or a garbled answer (a window like that is gone).
    bool reconnect() {
        if (fd >= 0) ::close(fd);
        fd = given_up ? -1 : connect_window_socket(window_class, title);
        return fd >= 0;
    }
    void give_up(const char* why) {
        report_bus_trouble("窗口 \"" + window_class + "/" + title + "\" " + why + "，不再使用它");
        if (fd >= 0) ::close(fd);
        fd = -1;
        given_up = true;
    }
    // Writes the message. A window drops connections that were idle long
    // when many are open: one that went before the first byte of this
    // message gets it on a new connection.
    bool write(bool send, const WindowMessage& message, int64_t deadline) {
        const std::vector<uint8_t> frame = encode_window_frame(send, message);
        if (frame.empty()) return false;
        bool fresh = false;
        if (fd < 0) {
            if (!reconnect()) return false;
            fresh = true;
        }
        for (;;) {
            size_t moved = 0;
            Transfer outcome = write_before(fd, frame.data(), frame.size(), deadline, &moved);
            if (outcome == Transfer::done) return true;
            if (outcome == Transfer::timed_out) {
                give_up("不收消息（超时）");
                return false;
            }
            ::close(fd);
            fd = -1;
            if (moved || fresh || !reconnect()) return false;
            fresh = true;
        }
    }

    std::string window_class, title;
    int fd = -1;
    bool given_up = false;
    std::mutex lock;
};

WindowRef find_window(const std::string& window_class, const std::string& title) {
    WindowRef ref;
    int fd = connect_window_socket(window_class, title);
    if (fd < 0) return ref;
    ref.m_link = std::make_shared<WindowRef::Link>();
    ref.m_link->window_class = window_class;
    ref.m_link->title = title;
    ref.m_link->fd = fd;
    return ref;
}

bool WindowRef::send(const WindowMessage& message, int64_t* result) const {
    if (!m_link) return false;
    std::lock_guard<std::mutex> hold(m_link->lock);
    const int64_t deadline = steady_ms() + window_bus_timeout_ms();
    if (!m_link->write(true, message, deadline)) return false;
    uint8_t reply[kReplySize];
    Transfer outcome = read_before(m_link->fd, reply, sizeof reply, deadline);
    if (outcome == Transfer::timed_out) {
        m_link->give_up("没有应答（超时）");
        return false;
    }
    if (outcome == Transfer::closed) {
        ::close(m_link->fd);
        m_link->fd = -1;
        return false;
    }
    if (get32(reply) != kWindowFrameMagic) {
        m_link->give_up("的应答不对");
        return false;
    }
    if (result) std::memcpy(result, reply + 4, 8);
    return true;
}

bool WindowRef::post(const WindowMessage& message) const {
    if (!m_link) return false;
    std::lock_guard<std::mutex> hold(m_link->lock);
    return m_link->write(false, message, steady_ms() + window_bus_timeout_ms());
}
