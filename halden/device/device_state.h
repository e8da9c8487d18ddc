// One reset for the device side's run state: the hand-over's run state, path,
// wake-up event and message, the key queue, the program timer and the random
// generator. The wiring a shell installs stays as it is: the screen, the fonts,
// the dialog receiver, the caps-lock query and the key-wait observer.
#pragma once

// Puts that state back as the process started. Call it while no program runs.
void device_reset_state();
