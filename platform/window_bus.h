// Windows between processes, in place of the system's window messages: a window
// is an endpoint with a class and a title, served by one thread of the process
// that created it. Any process of the same user finds it by class and title and
// sends it a message (waiting for the handler's result) or posts one (not
// waiting). A message may carry a block of bytes, as copy-data messages do.
//
// Endpoints are Unix-domain sockets in a folder only the user can enter, one
// per QUILLO_NAMESPACE, named from the class and the title
// (platform/window_socket.h). A window whose process has died is gone with it:
// the file it leaves is replaced by the next window of that name. Every peer is
// outside input: a connection of another user, or one that sends garbage, too
// much, or stalls half-way through a message is dropped; the serving thread
// never blocks on a peer, and a sender waits for a window at most the bus's
// time-out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_frame.h"
#include "platform/window_socket.h"

constexpr uint32_t kTimerMessage = 275;

// The handler's result is what a sender receives.
using WindowHandler = std::function<int64_t(const WindowMessage&)>;

class WindowEndpoint {
public:
    WindowEndpoint() = default;
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

    // Opens the window. False when a live window of that class and title exists
    // or the system refuses.
    bool create(const std::string& window_class, const std::string& title);
    // A window only this process reaches (posts and timers), found by nobody.
    bool create_local();
    // Serves messages on the calling thread, one at a time and in order of
    // arrival, until quit(); then nobody finds the window any more.
    void run(const WindowHandler& handler);
    // Any thread; run() returns after the message in hand.
    void quit();
    // Posts from inside the process (any thread), behind what has arrived.
    void post(WindowMessage message);
    // Timer messages (wparam = id) every period_ms on the serving thread.
    void set_timer(uint32_t id, int period_ms);
    void kill_timer(uint32_t id);
    void close();

private:
    struct Peer;
    struct Timer {
        uint32_t id;
        int period_ms;
        int64_t due_ms;
    };
    void handle(Peer& peer, const WindowHandler& handler);
    bool make_room(std::vector<Peer>& peers);
    void wake();

    int m_listen = -1;
    WindowSocketFile m_file; // removed on close
    int m_wake = -1;
    std::mutex m_lock; // guards what other threads hand in
    std::deque<WindowMessage> m_posted;
    std::vector<Timer> m_timers;
    bool m_quit = false;
};

// A window found by class and title. Copies share one connection; sends from
// several threads take turns.
class WindowRef {
public:
    bool valid() const { return m_link != nullptr; }
    // Sends and waits for the result. False when the window is gone or does
    // not answer within the bus's time-out (then it is not used again).
    bool send(const WindowMessage& message, int64_t* result = nullptr) const;
    // Hands the message over without waiting. False when the window is gone.
    bool post(const WindowMessage& message) const;

private:
    friend WindowRef find_window(const std::string&, const std::string&);
    struct Link;
    std::shared_ptr<Link> m_link;
};

// No window of that class and title (or its process died, or it is another
// user's, or it accepts no connection in time): an invalid ref.
WindowRef find_window(const std::string& window_class, const std::string& title);
