// device_reset_state puts the device side's run state back as the process
// started it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "halden/device/device_state.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/program_timer.h"
#include "halden/device/random.h"

TEST(DeviceState, ResetGivesTheStateOfAFreshProcess) {
    g_runState = RUN_REQUESTED;
    set_run_path("program.bsc");
    g_message = "a message";
    key_push(1, 'A', 0);
    g_timerPeriod = 3;
    g_timerCount = 2;
    g_timerFired = 1;
    rnd_seed(7, 100);
    rnd_next();
    signal_worker(); // kept, with nobody waiting

    device_reset_state();

    EXPECT_EQ(g_runState.load(), RUN_IDLE);
    for (char c : g_runPath)
        ASSERT_EQ(c, 0);
    EXPECT_EQ(g_message, "");
    EXPECT_EQ(key_count(), 0);
    EXPECT_EQ(g_timerPeriod.load(), 0u);
    EXPECT_EQ(g_timerCount.load(), 0u);
    EXPECT_EQ(g_timerFired.load(), 0u);
    // The unseeded generator, values kept whole.
    EXPECT_EQ(rnd_next(), 41);
    EXPECT_EQ(rnd_next(), 18467);
    // The signal was dropped: a waiter blocks until the next one.
    std::thread waiter(wait_signal);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!g_wakeEvent.has_blocked_waiter() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(g_wakeEvent.has_blocked_waiter());
    signal_worker();
    waiter.join();
}
