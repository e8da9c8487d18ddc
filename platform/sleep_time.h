// Pausing the calling thread and the millisecond tick count, in place of the
// system's sleep and tick services.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

inline void sleep_milliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Milliseconds on a clock that runs from about the system's start and never goes
// back; 32 bits, wrapping.
inline uint32_t tick_count_milliseconds() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
