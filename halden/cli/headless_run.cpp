#include "halden/cli/headless_run.h"

#include "halden/cli/dialog_mailbox.h"
#include "halden/device/handover.h"
#include "halden/device/program_timer.h"
#include "interp/interp.h"
#include "platform/sleep_time.h"

namespace {
constexpr uint32_t TIMER_PERIOD_MS = 10;
constexpr int TIMERS = 2;

// The notifications of the interpreter thread reach the thread that runs
// programs here. It lives as long as the process, as a dialog would.
DialogMailbox& dialog_mailbox() {
    static DialogMailbox& mailbox = []() -> DialogMailbox& {
        DialogMailbox& box = *new DialogMailbox;
        set_dialog_receiver([&box](int what) { box.deliver(what); });
        return box;
    }();
    return mailbox;
}

// Nothing can wake the program any more: it sleeps in its key wait, no key is
// queued and no timer tick will come.
bool waits_for_key_in_vain() {
    return g_runState == RUN_REQUESTED && g_timerPeriod == 0 && g_timerFired == 0 &&
           key_count() == 0 && g_wakeEvent.has_blocked_waiter();
}

void request_stop() {
    g_runState = RUN_IDLE;
    signal_worker();
}

// The program sleeps in a key wait and nothing is there for it to read (on
// counted time, a KEYDETECT or DELAY that found no key, whose wait a tick
// already waiting does not end).
bool program_idle() {
    return g_runState == RUN_REQUESTED && (g_timerFired == 0 || g_countedWaiting) &&
           key_count() == 0 && g_wakeEvent.has_blocked_waiter();
}

void type_key(const KeyEvent& key) {
    key_push(key.kind, key.code, key.caps);
    signal_worker();
}

// Hands the script to the program as wall-clock time passes.
class ClockScript {
public:
    explicit ClockScript(const std::vector<KeyStep>& steps) : m_steps(steps) {}
    void step(uint32_t now) {
        while (m_next < m_steps.size()) {
            const KeyStep& s = m_steps[m_next];
            if (s.kind == KeyStep::PRESS) {
                type_key(s.key);
            } else {
                // The pause starts when the keys before it have been read.
                if (!m_pausing) {
                    if (key_count() != 0) return;
                    m_pausing = true;
                    m_pauseEnd = now + s.amount;
                }
                if (int32_t(now - m_pauseEnd) < 0) return;
                m_pausing = false;
            }
            ++m_next;
        }
    }
    bool used_up() const { return m_next == m_steps.size(); }

private:
    const std::vector<KeyStep>& m_steps;
    size_t m_next = 0;
    bool m_pausing = false;
    uint32_t m_pauseEnd = 0;
};

// Hands the script to the program at its key waits, with the timer counted.
class CountedScript {
public:
    explicit CountedScript(const std::vector<KeyStep>& steps) : m_steps(steps) {}
    // False when the script is used up and the program waits for more.
    bool step() {
        if (!program_idle()) return true;
        for (;;) {
            if (m_ticks > 0 && g_timerPeriod != 0) {
                // Worked out before: the program may read the tick at once. It
                // sleeps, so only this thread moves the count now.
                bool fires = g_timerCount + 1 == g_timerPeriod;
                timer_message();
                if (fires) --m_ticks;
                return true;
            }
            m_ticks = 0; // with the timer off, no tick will come
            if (m_messages > 0) {
                --m_messages;
                timer_message();
                return true;
            }
            if (m_next == m_steps.size()) return false;
            const KeyStep& s = m_steps[m_next++];
            if (s.kind == KeyStep::PRESS) {
                type_key(s.key);
                return true;
            }
            if (s.kind == KeyStep::TICKS)
                m_ticks = s.amount;
            else
                m_messages = s.amount / (TIMER_PERIOD_MS / TIMERS);
        }
    }

private:
    const std::vector<KeyStep>& m_steps;
    size_t m_next = 0;
    uint32_t m_ticks = 0;
    uint32_t m_messages = 0;
};
} // namespace

HeadlessOutcome run_headless(const HeadlessRun& run,
                             const std::function<void(const std::string&)>& on_message) {
    DialogMailbox& mailbox = dialog_mailbox();
    bool ended = false;
    uint8_t end_code = 0;
    uint32_t end_offset = NO_END_OFFSET;
    mailbox.set_handler([&](int what) {
        if (what == NOTIFY_MESSAGE) {
            if (on_message) on_message(g_message);
        } else if (what == NOTIFY_RUN_ENDED) {
            // The interpreter thread waits inside the notification: its end
            // code stays put while it is read.
            ended = true;
            end_code = run_end_code();
            end_offset = run_end_offset();
        }
    });
    MessageSink previous_sink = install_message_route();

    {
        ScopedLock hold(g_keyLock);
        g_keyQueue.clear();
    }
    const bool counted = counts_ticks(run.keys);
    g_countedTime = counted;
    ClockScript clock_script(run.keys);
    CountedScript counted_script(run.keys);
    uint32_t start = tick_count_milliseconds();
    if (!counted) clock_script.step(start);
    set_run_path(run.program);
    g_runState = RUN_REQUESTED;
    signal_worker();

    int stopped_with = 0;
    uint32_t next_timer = start + TIMER_PERIOD_MS;
    while (!ended) {
        uint32_t now = tick_count_milliseconds();
        int32_t until_timer = int32_t(next_timer - now);
        mailbox.pump(counted ? 1 : until_timer > 0 ? uint32_t(until_timer) : 0);
        if (ended) break;
        now = tick_count_milliseconds();
        if (counted) {
            if (!stopped_with && !counted_script.step()) {
                stopped_with = EXIT_NO_KEY_LEFT;
                request_stop();
            }
        } else if (int32_t(now - next_timer) >= 0) {
            for (int i = 0; i < TIMERS; ++i)
                timer_message();
            next_timer += TIMER_PERIOD_MS;
            if (int32_t(now - next_timer) > int32_t(10 * TIMER_PERIOD_MS))
                next_timer = now + TIMER_PERIOD_MS; // fell far behind: no burst
        }
        if (stopped_with) continue;
        if (now - start >= run.timeout_ms) {
            stopped_with = EXIT_RUN_TIMEOUT;
            request_stop();
        } else if (!counted) {
            clock_script.step(now);
            if (clock_script.used_up() && waits_for_key_in_vain()) {
                stopped_with = EXIT_NO_KEY_LEFT;
                request_stop();
            }
        }
    }

    g_countedTime = false;
    set_message_sink(std::move(previous_sink));
    mailbox.set_handler(nullptr);
    return {stopped_with ? stopped_with : int(end_code), end_code, end_offset};
}
