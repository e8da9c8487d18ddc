// A helper process that lives only as long as the process that started it: the
// simulator's companions and message boxes. start_process() names the starting
// process in the child's environment; the child watches it and ends when it is
// gone, however it ended (a kill signal included), so nothing is left on the
// desktop or the bus.
#pragma once

#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <thread>

// The environment variable that names the owner's process id.
constexpr char kOwnerVariable[] = "QUILLO_OWNER_PID";
// Sent to a companion found on the bus before using it: the answer is
// kOwnerGoneAnswer when the process that started it is gone (it is ending then
// and must not be adopted), anything else when it may be used.
constexpr uint32_t kOwnerQueryMessage = 1130;
constexpr int64_t kOwnerGoneAnswer = 0x4F52;

class OwnerWatch {
public:
    OwnerWatch() = default;
    ~OwnerWatch();
    OwnerWatch(const OwnerWatch&) = delete;
    OwnerWatch& operator=(const OwnerWatch&) = delete;

    // Reads the owner from the environment. False when none is named (started
    // by hand): there is nothing to watch and owner_gone() stays false.
    bool open();
    // The owner has ended (this process was handed to another parent). Any thread.
    bool owner_gone() const;
    // Calls on_gone once, on a thread of its own, when the owner ends, at once
    // when it has ended already. Without an owner nothing is called.
    void start(std::function<void()> on_gone);
    // Ends the watching thread; on_gone is not called after this returns.
    void stop();

private:
    pid_t m_owner = 0;
    int m_pidfd = -1; // readable once the owner has ended; -1 where the system has none
    int m_stop = -1;
    std::thread m_thread;
};
