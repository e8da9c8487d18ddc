// A run without a window: the caller plays the dialog's part through the same
// interpreter thread and hand-over the dialog uses. Timer messages come two every
// 10 ms, as from the dialog's two timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halden/device/keys.h"

constexpr int EXIT_RUN_TIMEOUT = 124;
// The program waits for a key, none is left and the program timer is off.
constexpr int EXIT_NO_KEY_LEFT = 125;

struct HeadlessRun {
    std::string program;        // the .bsc file, run as Run would
    std::vector<KeyEvent> keys; // queued before the run starts, in order
    uint32_t timeout_ms = 10000;
};

struct HeadlessOutcome {
    int exit_status;  // the end code, or EXIT_RUN_TIMEOUT, or EXIT_NO_KEY_LEFT
    uint8_t end_code; // what the interpreter reported (0 after a stop)
};

// Runs one program to its end on the interpreter thread of start_emulator. Every
// show_message text reaches on_message (UTF-8) as it comes.
HeadlessOutcome run_headless(const HeadlessRun& run,
                             const std::function<void(const std::string&)>& on_message);
