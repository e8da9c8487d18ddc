// The program timer: the dialog counts its timer messages and raises a tick for
// the running program every g_timerPeriod of them.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> g_timerPeriod; // timer messages per tick; 0: off
extern std::atomic<uint32_t> g_timerCount;  // timer messages since the last tick
extern std::atomic<uint32_t> g_timerFired;  // 1 while a tick waits to be read

// One step of the program timer, run by the dialog for every timer message.
void timer_message();
