// A lock held for the length of an operation, in place of the system's critical
// section. The owner of the guarded data takes it with ScopedLock.
#pragma once

#include <mutex>

class Lock {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class ScopedLock {
public:
    explicit ScopedLock(Lock& lock) : m_lock(lock) { m_lock.lock(); }
    ~ScopedLock() { m_lock.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& m_lock;
};
