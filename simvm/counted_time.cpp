#include "simvm/counted_time.h"

#include "simvm/event_queue.h"
#include "simvm/headless.h"
#include "simvm/machine.h"
#include "simvm/services.h"
#include "simvm/sim_main.h"
#include "simvm/sim_window.h"

#include <atomic>

namespace {

// Halden's timer messages come every 5 ms; {WAIT:MS} gives MS / 5 of them.
constexpr uint32_t kMessageMs = 5;

std::atomic<uint32_t> g_clock{0};

class CountedScript {
public:
    explicit CountedScript(const std::vector<ScriptKey>& keys) : m_keys(keys) {}

    // A wait with nothing to read, `untilTick` milliseconds before the program
    // timer's next tick (kWaitForever with the timer off): the script's steps,
    // until input is queued (true) or the tick falls due (false). A used-up
    // script ends the run.
    bool Wait(uint32_t untilTick) {
        for (;;) {
            if (QueueInputCount() > 0) return true;
            const bool timer = untilTick != kWaitForever;
            if (m_ticks > 0 && timer) {
                g_clock += untilTick;
                --m_ticks;
                return false;
            }
            m_ticks = 0; // with the timer off, no tick will come
            if (m_waitMs > 0) {
                if (timer && untilTick <= m_waitMs) {
                    g_clock += untilTick;
                    m_waitMs -= untilTick;
                    return false;
                }
                g_clock += m_waitMs;
                m_waitMs = 0;
                continue;
            }
            if (m_next == m_keys.size()) {
                SimRun.Status = kExitNoKeyLeft;
                Machine.Halt = 1;
                return false;
            }
            const ScriptKey& step = m_keys[m_next++];
            if (step.TicksStep) {
                m_ticks = step.Ticks;
            } else if (step.WaitMs > 0) {
                m_waitMs = step.WaitMs / kMessageMs * kMessageMs;
            } else {
                for (const WindowMessage& message : step.Messages)
                    SimWindowProc(message);
            }
        }
    }

private:
    const std::vector<ScriptKey>& m_keys;
    size_t m_next = 0;
    uint32_t m_ticks = 0;
    uint32_t m_waitMs = 0;
};

CountedScript* g_script = nullptr;
TickSource g_previousClock = nullptr;
PauseHandler g_previousPause = nullptr;
InputWaiter g_previousWaiter;
QueueFeeder g_previousFeeder;

uint32_t CountedClock() {
    return g_clock;
}

void NoPause(uint32_t) {}

} // namespace

void BeginCountedTime(const std::vector<ScriptKey>& keys) {
    g_clock = 0;
    g_script = new CountedScript(keys);
    g_previousClock = SetTickSource(CountedClock);
    g_previousPause = SetPauseHandler(NoPause);
    // A wait of zero milliseconds is only a look (the runtime takes the input
    // it was told of); every other one is a wait of counted time.
    g_previousWaiter = SetInputWaiter([](uint32_t milliseconds, bool) {
        if (QueueInputCount() > 0) return true;
        if (milliseconds == 0) return false;
        return g_script->Wait(milliseconds);
    });
    // The services that wait for input on their own (a key-up, a line) wait
    // with the timer unseen: the script's next keys.
    g_previousFeeder = SetQueueFeeder([](bool waiting) {
        if (QueueInputCount() > 0 || !waiting) return true;
        return g_script->Wait(kWaitForever);
    });
}

void EndCountedTime() {
    SetQueueFeeder(std::move(g_previousFeeder));
    SetInputWaiter(std::move(g_previousWaiter));
    SetPauseHandler(g_previousPause);
    SetTickSource(g_previousClock);
    delete g_script;
    g_script = nullptr;
}
