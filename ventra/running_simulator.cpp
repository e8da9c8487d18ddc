#include "ventra/running_simulator.h"

#include <chrono>
#include <thread>

#include "platform/window_bus.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto POLL = std::chrono::milliseconds(20);
// Companions end right after the simulator has told them to; one that is slower
// is left to the new simulator rather than holding the build.
constexpr auto COMPANION_LIMIT = std::chrono::milliseconds(2000);

bool window_open(const char* window_class, const char* title) {
    return find_window(window_class, title).valid();
}

// Waits until the window is gone or the deadline has passed; true when gone.
bool wait_gone(const char* window_class, const char* title, Clock::time_point deadline,
               const std::function<void()>& waiting) {
    while (window_open(window_class, title)) {
        if (Clock::now() >= deadline) return false;
        if (waiting) waiting();
        std::this_thread::sleep_for(POLL);
    }
    return true;
}
} // namespace

SimulatorClose close_running_simulator(int limit_ms, const std::function<void()>& waiting) {
    {
        WindowRef simulator = find_window(SIMULATOR_WINDOW_CLASS, SIMULATOR_WINDOW_TITLE);
        if (!simulator.valid()) return SimulatorClose::none_running;
        // Posted, not sent: a simulator whose window thread is busy must not hold
        // us beyond the limit.
        simulator.post(WindowMessage{CLOSE_MESSAGE, 0, 0, {}});
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    if (!wait_gone(SIMULATOR_WINDOW_CLASS, SIMULATOR_WINDOW_TITLE, deadline, waiting))
        return SimulatorClose::still_running;
    const Clock::time_point companions = Clock::now() + COMPANION_LIMIT;
    wait_gone(LCD_WINDOW_CLASS, LCD_WINDOW_TITLE, companions, waiting);
    wait_gone(SOUND_WINDOW_CLASS, SOUND_WINDOW_TITLE, companions, waiting);
    return SimulatorClose::closed;
}
