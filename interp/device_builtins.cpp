// Built-in routines of the text cursor, the keys and the program timer.
#include "halden/device/handover.h"
#include "halden/device/program_timer.h"
#include "interp/handlers.h"
#include "interp/operands.h"
#include "interp/text_screen.h"
#include "interp/work_budget.h"
#include "platform/sleep_time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
inline uint8_t clamp(int32_t value, int32_t high) {
    return uint8_t(value < 0 ? 0 : value > high ? high : value);
}

// What GETKEY gives for the function keys it takes.
struct FunctionKeyValue {
    uint16_t code;
    int16_t value;
};
constexpr FunctionKeyValue g_getkeyValues[] = {
    {FKEY_UP, 128},      {FKEY_DOWN, 129},      {FKEY_RIGHT, 130}, {FKEY_LEFT, 131},
    {FKEY_PAGE_UP, 132}, {FKEY_PAGE_DOWN, 133}, {0x26, 134},       {FKEY_ENTER, 13},
};
constexpr int16_t GETKEY_TICK = 135;
} // namespace

void bi_locate() {
    int32_t row = read_num();
    int32_t column = read_num();
    g_cursorRow = clamp(row - 1, TEXT_ROWS - 1);
    g_cursorCol = clamp(column - 1, TEXT_COLUMNS - 1);
}

// Esc ends the run quietly (code 0); other function keys GETKEY does not take end
// it with code 30. A tick already waiting when GETKEY starts comes before any
// queued key.
void bi_getkey() {
    uint8_t* d = read_addr();
    if (g_status != STATUS_RUNNING) return;
    DeviceKey key;
    if (g_timerFired.load() == 1)
        key = {KEY_TIMER, TIMER_TICK_CODE};
    else if (!wait_key(key))
        return;
    if (key.kind == KEY_TIMER) {
        g_timerFired = 0;
        put_num(d, GETKEY_TICK);
        return;
    }
    if (key.kind != KEY_FUNCTION) {
        put_num(d, key.code);
        return;
    }
    for (const FunctionKeyValue& row : g_getkeyValues) {
        if (row.code == key.code) {
            put_num(d, row.value);
            return;
        }
    }
    g_status = key.code == FKEY_ESC ? STATUS_END : STATUS_KEY_ENDED;
}

// On counted time a look at the keys that finds none is a wait: the program
// sleeps until the script's next step brings a key or a new tick (or the run
// is stopped), as in a key wait. A tick already waiting does not end it: the
// look does not read ticks.
void counted_wait() {
    if (!g_countedTime.load() || !g_mayWait) return;
    const uint32_t ticks = g_timerTicks.load();
    g_countedWaiting = true;
    while (g_runState.load() != RUN_IDLE && key_count() == 0 && g_timerTicks.load() == ticks)
        wait_signal();
    g_countedWaiting = false;
}

void bi_keydetect() {
    uint8_t* d = read_addr();
    if (g_status != STATUS_RUNNING) return;
    if (key_count() == 0) counted_wait();
    put_num(d, key_count() > 0 ? 1 : 0);
}

// A stop ends the sleep early: a program in a long DELAY must not hold up a
// window that closes and waits for the run to end. On counted time DELAY takes
// no time of its own; with nothing to read it is a wait.
void bi_delay() {
    uint8_t n = uint8_t(read_num());
    if (g_status != STATUS_RUNNING || !g_mayWait) return;
    if (g_countedTime.load()) {
        if (key_count() == 0) counted_wait();
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(n * 10u);
    for (auto now = std::chrono::steady_clock::now(); now < deadline && g_runState != RUN_IDLE;
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(5)));
}

void bi_timeropen() {
    uint8_t n = uint8_t(read_num());
    g_timerPeriod = n;
    g_timerCount = 0;
    g_timerFired = 0;
}

void bi_timerclose() {
    g_timerPeriod = 0;
    g_timerCount = 0;
    g_timerFired = 0;
}
