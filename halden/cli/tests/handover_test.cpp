// The hand-over between the dialog thread and the interpreter thread: the key
// queue and its translation, the program timer, the synchronous notification,
// and the command line's key script.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "halden/cli/dialog_mailbox.h"
#include "halden/cli/key_script.h"
#include "halden/device/device_state.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/program_timer.h"

namespace {
// The key queue, the timer counters and the wake signal are shared device state, so each test
// starts and ends with that state reset.
class HandOver : public ::testing::Test {
protected:
    // A tick of an earlier test signals with nobody waiting; that signal must
    // not wake the next test's reader.
    void SetUp() override { device_reset_state(); }
    void TearDown() override { device_reset_state(); }
};

// One row: the virtual key and caps flag pushed, and the kind and code read_key must give back for
// them.
struct Translation {
    uint32_t virtual_key;
    uint32_t caps;
    uint8_t kind;
    uint16_t code;
};

// All rows are pushed before any is read, so read_key must return them in push order, and the
// queue must be empty once the last row is read.
TEST_F(HandOver, ReadKeyTranslatesByTheTable) {
    const Translation table[] = {
        {0x2E, 0, 5, 0x31},   {0x26, 0, 5, 0x22}, {0x1B, 0, 5, 0x28}, {0x10, 0, 5, 0x34},
        {0x6E, 0, 2, 0x2E},   {0xBB, 0, 2, 0x2B}, {0xBD, 0, 2, 0x2D}, {0x25, 0, 5, 0x24},
        {0x28, 0, 5, 0x23},   {0x21, 0, 5, 0x20}, {0x20, 0, 2, 0x20}, {0x22, 0, 5, 0x21},
        {0x27, 0, 5, 0x25},   {0x0D, 0, 5, 0x27}, {0x41, 0, 2, 0x61}, {0x41, 1, 2, 0x41},
        {0x5A, 0, 2, 0x7A},   {0x37, 1, 2, 0x37}, {0x37, 0, 2, 0x37}, {0x70, 0, 2, 0x70},
        {0x1141, 0, 2, 0x61}, // only the code's low byte counts
    };
    for (const Translation& row : table)
        key_push(1, row.virtual_key, row.caps);
    for (const Translation& row : table) {
        DeviceKey key{};
        ASSERT_TRUE(read_key(key));
        EXPECT_EQ(key.kind, row.kind) << std::hex << row.virtual_key;
        EXPECT_EQ(key.code, row.code) << std::hex << row.virtual_key;
    }
    EXPECT_EQ(key_count(), 0);
}

// The caps-lock state is asked of the installed query when the key is read: with a query answering
// true, a 'Q' pushed with caps 0 still reads back as 'Q'. The earlier query is put back afterwards
// for later tests.
TEST_F(HandOver, CapsLockIsAskedWhenReading) {
    CapsLockQuery previous = set_caps_lock_query([] { return true; });
    key_push(1, 'Q', 0);
    DeviceKey key{};
    ASSERT_TRUE(read_key(key));
    EXPECT_EQ(key.code, 'Q');
    set_caps_lock_query(previous);
}

// On an empty queue key_pop_code gives 0xFF and key_pop gives false. key_pop_code keeps only the
// low byte, so 0x141 pops as 0x41, while key_pop returns the code and caps exactly as they were
// pushed.
TEST_F(HandOver, QueueIsFirstInFirstOut) {
    EXPECT_EQ(key_pop_code(), 0xFF);
    EXPECT_EQ(key_count(), 0);
    key_push(1, 0x141, 0);
    key_push(1, 0x42, 1);
    EXPECT_EQ(key_count(), 2);
    EXPECT_EQ(key_pop_code(), 0x41);
    KeyEvent event{};
    ASSERT_TRUE(key_pop(event));
    EXPECT_EQ(event.code, 0x42u);
    EXPECT_EQ(event.caps, 1u);
    EXPECT_FALSE(key_pop(event));
}

// With period 10, nine timer messages leave the fired flag at 0 and the tenth sets it to 1 and
// resets the count. A pending tick is read only after the queued key, as a KEY_TIMER event with
// TIMER_TICK_CODE, and reading it clears the flag. Period 0 turns the timer off: twenty messages
// neither fire nor count.
TEST_F(HandOver, TimerTicksAfterItsPeriodAndComesAfterKeys) {
    g_timerPeriod = 10;
    for (int i = 0; i < 9; ++i)
        timer_message();
    EXPECT_EQ(g_timerFired, 0u);
    timer_message();
    EXPECT_EQ(g_timerFired, 1u);
    EXPECT_EQ(g_timerCount, 0u);

    key_push(1, 0x31, 0);
    DeviceKey key{};
    ASSERT_TRUE(read_key(key));
    EXPECT_EQ(key.kind, KEY_CHARACTER);
    ASSERT_TRUE(read_key(key));
    EXPECT_EQ(key.kind, KEY_TIMER);
    EXPECT_EQ(key.code, TIMER_TICK_CODE);
    EXPECT_EQ(g_timerFired, 0u);

    g_timerPeriod = 0;
    for (int i = 0; i < 20; ++i)
        timer_message();
    EXPECT_EQ(g_timerFired, 0u);
    EXPECT_EQ(g_timerCount, 0u);
}

// The reader blocks in read_key on an empty queue. Spinning until a waiter is blocked makes sure
// the signal comes after the wait has begun. A bare signal with no key wakes the reader, and
// read_key then returns false.
TEST_F(HandOver, ReadKeyWaitsForASignal) {
    std::atomic<bool> returned{false};
    bool got = true;
    std::thread reader([&] {
        DeviceKey key{};
        got = read_key(key);
        returned = true;
    });
    while (!g_wakeEvent.has_blocked_waiter())
        std::this_thread::yield();
    EXPECT_FALSE(returned);
    signal_worker();
    reader.join();
    EXPECT_FALSE(got);
}

// A signal given while nobody waits is kept, so a later wait does not block, and afterwards no
// waiter is left blocked.
TEST_F(HandOver, SignalBeforeTheWaitIsNotLost) {
    signal_worker();
    signal_worker();
    wait_signal(); // returns at once; the two signals count as one
    EXPECT_FALSE(g_wakeEvent.has_blocked_waiter());
}

// Notifications reach a mailbox whose handler records their codes. notify_dialog from another
// thread must block until this thread pumps the mailbox and the handler has run. The sink and the
// receiver are put back in reverse order of setting.
TEST(DialogNotification, WaitsUntilTheDialogHandledIt) {
    DialogMailbox mailbox;
    std::vector<int> handled;
    mailbox.set_handler([&](int what) { handled.push_back(what); });
    DialogReceiver previous = set_dialog_receiver([&](int what) { mailbox.deliver(what); });
    MessageSink previous_sink = install_message_route();

    show_message("here at once"); // from the dialog's own thread
    EXPECT_EQ(handled, std::vector<int>{NOTIFY_MESSAGE});
    EXPECT_EQ(g_message, "here at once");

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        notify_dialog(NOTIFY_RUN_ENDED);
        returned = true;
    });
    // The worker must still be blocked on each pump until the second notification has been
    // handled.
    while (handled.size() < 2) {
        EXPECT_FALSE(returned);
        mailbox.pump(10);
    }
    worker.join();
    EXPECT_EQ(handled[1], NOTIFY_RUN_ENDED);

    set_message_sink(previous_sink);
    set_dialog_receiver(previous);
}

// Each character or named key becomes one PRESS step with kind 1. Only step 1, the upper-case 'Z',
// carries caps 1. The rejected inputs include an unclosed brace, an unknown name, a VK value of
// 0x100, a bare '*', empty, negative or non-numeric arguments, a trailing space and an overflowing
// WAIT.
TEST(KeyScript, CharactersAndNamedKeys) {
    std::vector<KeyStep> keys;
    std::string error;
    ASSERT_TRUE(parse_key_script("aZ9 .+-{ENTER}{ESC}{UP}{DOWN}{LEFT}{RIGHT}{PGUP}{PGDN}{DEL}"
                                 "{SHIFT}{VK:0x70}",
                                 keys, error));
    const uint32_t codes[] = {0x41, 0x5A, 0x39, 0x20, 0x6E, 0xBB, 0xBD, 0x0D, 0x1B,
                              0x26, 0x28, 0x25, 0x27, 0x21, 0x22, 0x2E, 0x10, 0x70};
    ASSERT_EQ(keys.size(), std::size(codes));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].kind, KeyStep::PRESS) << i;
        EXPECT_EQ(keys[i].key.code, codes[i]) << i;
        EXPECT_EQ(keys[i].key.kind, 1u);
        EXPECT_EQ(keys[i].key.caps, i == 1 ? 1u : 0u) << i;
    }
    for (const char* bad : {"{ENTER", "{HOME}", "{VK:0x100}", "*", "{VK:}", "{WAIT:}", "{WAIT:-5}",
                            "{TICKS:x}", "{TICKS:3 }", "{WAIT:99999999999}"})
        EXPECT_FALSE(parse_key_script(bad, keys, error)) << bad;
}
// WAIT and TICKS become steps of their own that carry the amount. counts_ticks is true for a
// script with a TICKS step and false for one with only a WAIT.
TEST(KeyScript, PausesBetweenKeys) {
    std::vector<KeyStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script("a{WAIT:250}{TICKS:3}{ENTER}", steps, error)) << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, KeyStep::PRESS);
    EXPECT_EQ(steps[1].kind, KeyStep::WAIT_MS);
    EXPECT_EQ(steps[1].amount, 250u);
    EXPECT_EQ(steps[2].kind, KeyStep::TICKS);
    EXPECT_EQ(steps[2].amount, 3u);
    EXPECT_EQ(steps[3].key.code, VK_ENTER);
    EXPECT_TRUE(counts_ticks(steps));
    steps.clear();
    ASSERT_TRUE(parse_key_script("a{WAIT:0}b", steps, error));
    EXPECT_FALSE(counts_ticks(steps));
}
} // namespace
