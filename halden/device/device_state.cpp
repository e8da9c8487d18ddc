/*
 * Puts each piece of shared run state back to its start value; the key queue is cleared under
 * g_keyLock, the lock its other users take.
 */
#include "halden/device/device_state.h"

#include <cstring>

#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/program_timer.h"
#include "halden/device/random.h"

void device_reset_state() {
    g_runState = RUN_IDLE;
    std::memset(g_runPath, 0, sizeof g_runPath);
    g_wakeEvent.reset();
    g_message.clear();
    {
        ScopedLock hold(g_keyLock);
        g_keyQueue.clear();
    }
    g_timerPeriod = 0;
    g_timerCount = 0;
    g_timerFired = 0;
    // This also drops the modulus, so rnd_next returns raw values until the next rnd_seed.
    rnd_reset();
}
