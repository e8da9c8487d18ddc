/*
 * A flag and a waiter count, both guarded by one mutex, implement the event.
 */
#include "platform/auto_reset_event.h"

void AutoResetEvent::set() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_set = true;
    }
    m_signalled.notify_one();
}

void AutoResetEvent::wait() {
    std::unique_lock<std::mutex> hold(m_mutex);
    ++m_waiters;
    // The predicate ignores spurious wakeups and lets an earlier signal pass at once.
    m_signalled.wait(hold, [this] { return m_set; });
    --m_waiters;
    m_set = false;
}

bool AutoResetEvent::has_blocked_waiter() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_waiters > 0 && !m_set;
}

void AutoResetEvent::reset() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_set = false;
}
