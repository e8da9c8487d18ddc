// A run without a window: the caller plays the dialog's part through the same
// interpreter thread and hand-over the dialog uses. Timer messages come two every
// 10 ms, as from the dialog's two timers, and the keys of the script are queued
// at once up to its first {WAIT:MS}, which starts once they are all read.
//
// A script with a {TICKS:N} runs on counted time instead, so that the run is
// the same every time: the timer moves only while the program sleeps in a key
// wait with nothing to read, or in a KEYDETECT or DELAY that found no key (a
// wait too on counted time), one timer message at a time, and each step of the
// script is taken at such a moment: a key is typed, {TICKS:N} lets N ticks reach
// the program, {WAIT:MS} gives it MS / 5 timer messages. When the script is used
// up the run ends at the program's next key wait (EXIT_NO_KEY_LEFT).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halden/cli/key_script.h"
#include "halden/device/keys.h"

constexpr int EXIT_RUN_TIMEOUT = 124;
// The program waits for a key, none is left and the program timer is off (on
// counted time: the script is used up).
constexpr int EXIT_NO_KEY_LEFT = 125;

struct HeadlessRun {
    std::string program;       // the .bsc file, run as Run would
    std::vector<KeyStep> keys; // the --keys script
    uint32_t timeout_ms = 10000;
};

struct HeadlessOutcome {
    int exit_status;     // the end code, or EXIT_RUN_TIMEOUT, or EXIT_NO_KEY_LEFT
    uint8_t end_code;    // what the interpreter reported (0 after a stop)
    uint32_t end_offset; // file offset of the instruction the run ended on
};

// Runs one program to its end on the interpreter thread of start_emulator. Every
// show_message text reaches on_message (UTF-8) as it comes.
HeadlessOutcome run_headless(const HeadlessRun& run,
                             const std::function<void(const std::string&)>& on_message);
