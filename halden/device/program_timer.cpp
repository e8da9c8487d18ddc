/*
 * Defines the timer state and the step that turns counted messages into ticks.
 */
#include "halden/device/program_timer.h"

#include "halden/device/handover.h"

std::atomic<uint32_t> g_timerPeriod{0};
std::atomic<uint32_t> g_timerCount{0};
std::atomic<uint32_t> g_timerFired{0};
std::atomic<bool> g_countedTime{false};
std::atomic<uint32_t> g_timerTicks{0};
std::atomic<bool> g_countedWaiting{false};

void timer_message() {
    uint32_t period = g_timerPeriod.load();
    if (period == 0) return;
    // With a period of 3 the third message raises a tick and restarts the count at 0; the sixth
    // raises the next.
    if (++g_timerCount == period) {
        g_timerFired = 1;
        g_timerCount = 0;
        ++g_timerTicks;
        signal_worker();
    }
}
