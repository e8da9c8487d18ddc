// An event that releases one waiter per signal and then resets itself, in place
// of the system's auto-reset event. A signal that finds nobody waiting is kept
// until the next wait, so it is never lost; several such signals count as one.
#pragma once

#include <condition_variable>
#include <mutex>

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    // Drops a pending signal.
    void reset();
    // Blocks until the event is signalled, then resets it.
    void wait();
    // True while a thread is blocked in wait() and no signal is pending for it.
    bool has_blocked_waiter();

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_set = false;
    int m_waiters = 0;
};
