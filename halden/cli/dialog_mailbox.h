// Synchronous delivery of notifications to the thread that plays the dialog: a
// sender on another thread waits until the dialog thread has handled its
// notification; one sent on the dialog thread itself is handled at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class DialogMailbox {
public:
    using Handler = std::function<void(int what)>;

    // The constructing thread is the dialog thread.
    DialogMailbox();
    DialogMailbox(const DialogMailbox&) = delete;
    DialogMailbox& operator=(const DialogMailbox&) = delete;

    // On the dialog thread only.
    void set_handler(Handler handler) { m_handler = std::move(handler); }
    // From any thread; returns once the notification has been handled.
    void deliver(int what);
    // On the dialog thread: waits at most the given time for notifications and
    // handles all that have arrived.
    void pump(uint32_t milliseconds);

private:
    std::thread::id m_owner;
    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_handled;
    std::deque<int> m_pending;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
};
