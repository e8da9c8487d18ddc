// Counted time for a headless run whose key script holds a {TICKS:N}: the run is
// the same every time, as halden's is on counted time. The millisecond clock the
// program reads (service A 15) stands still while the program works and moves
// only while it waits with nothing to read: in a key wait, and in a look at the
// keys that finds none (KEYDETECT, DELAY), which on counted time is a wait too.
// At each such wait the script takes its next step: a key is typed, {TICKS:N}
// moves the clock to each of the program timer's next N ticks, one a wait,
// {WAIT:MS} moves it MS milliseconds (in halden's 5 ms timer messages, up to a
// tick at a time). DELAY takes no time of its own. When the script is used up,
// the run ends at the next wait with status 125.
#pragma once

#include "simvm/key_script.h"

#include <vector>

// Installs the clock, the waits and the pause for the run; the script must
// outlive it. EndCountedTime puts everything back.
void BeginCountedTime(const std::vector<ScriptKey>& keys);
void EndCountedTime();
