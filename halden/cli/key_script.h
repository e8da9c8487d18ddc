// The --keys text of halden --run: PC keys written as characters and {NAMES}.
#pragma once

#include <string>
#include <vector>

#include "halden/device/keys.h"

// One step of a script: a key press, or a pause in the typing.
struct KeyStep {
    enum Kind : uint8_t { PRESS, WAIT_MS, TICKS } kind = PRESS;
    KeyEvent key{};      // PRESS
    uint32_t amount = 0; // WAIT_MS: milliseconds; TICKS: program-timer ticks
};

// a-z (Caps Lock off), A-Z (Caps Lock on), 0-9, space, "." (numeric-pad point),
// "+", "-"; {ENTER} {ESC} {UP} {DOWN} {LEFT} {RIGHT} {PGUP} {PGDN} {DEL} {SHIFT}
// and {VK:0xNN}; {WAIT:MS} (nothing typed for MS milliseconds) and {TICKS:N}
// (nothing typed until the program timer has ticked N times). False with a
// message for anything else.
bool parse_key_script(const std::string& script, std::vector<KeyStep>& steps, std::string& error);
// Whether the script counts program-timer ticks.
bool counts_ticks(const std::vector<KeyStep>& steps);
