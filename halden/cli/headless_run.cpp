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
} // namespace

HeadlessOutcome run_headless(const HeadlessRun& run,
                             const std::function<void(const std::string&)>& on_message) {
    DialogMailbox& mailbox = dialog_mailbox();
    bool ended = false;
    uint8_t end_code = 0;
    mailbox.set_handler([&](int what) {
        if (what == NOTIFY_MESSAGE) {
            if (on_message) on_message(g_message);
        } else if (what == NOTIFY_RUN_ENDED) {
            // The interpreter thread waits inside the notification: its end
            // code stays put while it is read.
            ended = true;
            end_code = run_end_code();
        }
    });
    MessageSink previous_sink = install_message_route();

    {
        ScopedLock hold(g_keyLock);
        g_keyQueue.clear();
    }
    for (const KeyEvent& key : run.keys)
        key_push(key.kind, key.code, key.caps);
    set_run_path(run.program);
    g_runState = RUN_REQUESTED;
    signal_worker();

    int stopped_with = 0;
    uint32_t start = tick_count_milliseconds();
    uint32_t next_timer = start + TIMER_PERIOD_MS;
    while (!ended) {
        uint32_t now = tick_count_milliseconds();
        int32_t until_timer = int32_t(next_timer - now);
        mailbox.pump(until_timer > 0 ? uint32_t(until_timer) : 0);
        if (ended) break;
        now = tick_count_milliseconds();
        if (int32_t(now - next_timer) >= 0) {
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
        } else if (waits_for_key_in_vain()) {
            stopped_with = EXIT_NO_KEY_LEFT;
            request_stop();
        }
    }

    set_message_sink(std::move(previous_sink));
    mailbox.set_handler(nullptr);
    return {stopped_with ? stopped_with : int(end_code), end_code};
}
