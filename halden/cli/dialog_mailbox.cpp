/*
 * Senders on other threads queue a value and block until pump on the owning thread has handled it;
 * calls on the owning thread run the handler directly, skipping the queue.
 */
#include "halden/cli/dialog_mailbox.h"

#include <chrono>

DialogMailbox::DialogMailbox() : m_owner(std::this_thread::get_id()) {}

void DialogMailbox::deliver(int what) {
    if (std::this_thread::get_id() == m_owner) {
        if (m_handler) m_handler(what);
        return;
    }
    std::unique_lock<std::mutex> hold(m_mutex);
    m_pending.push_back(what);
    uint64_t ticket = ++m_posted;
    m_arrived.notify_one();
    // m_posted numbers each post and m_done counts handled ones; the queue is first-in first-out,
    // so m_done reaching this ticket means this value was handled.
    m_handled.wait(hold, [&] { return m_done >= ticket; });
}

void DialogMailbox::pump(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_arrived.wait_for(hold, std::chrono::milliseconds(milliseconds),
                       [&] { return !m_pending.empty(); });
    while (!m_pending.empty()) {
        int what = m_pending.front();
        m_pending.pop_front();
        // The lock is released around the handler so that senders can queue meanwhile.
        hold.unlock();
        if (m_handler) m_handler(what);
        hold.lock();
        ++m_done;
        m_handled.notify_all();
    }
}
