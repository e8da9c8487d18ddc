// The program timer: the dialog counts its timer messages and raises a tick for
// the running program every g_timerPeriod of them.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> g_timerPeriod; // timer messages per tick; 0: off
extern std::atomic<uint32_t> g_timerCount;  // timer messages since the last tick
extern std::atomic<uint32_t> g_timerFired;  // 1 while a tick waits to be read
// The run is on counted time (a key script with {TICKS:N}): time moves only
// while the program waits, and KEYDETECT and DELAY that find nothing to read
// wait as a key wait does, so that the script's next step is taken there.
extern std::atomic<bool> g_countedTime;
// Ticks raised since the start, for a wait that ends at the next one.
extern std::atomic<uint32_t> g_timerTicks;
// The program sleeps in such a wait, which a tick already waiting does not end.
extern std::atomic<bool> g_countedWaiting;

// One step of the program timer, run by the dialog for every timer message.
void timer_message();
