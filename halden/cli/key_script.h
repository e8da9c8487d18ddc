// The --keys text of halden --run: PC keys written as characters and {NAMES}.
#pragma once

#include <string>
#include <vector>

#include "halden/device/keys.h"

// a-z (Caps Lock off), A-Z (Caps Lock on), 0-9, space, "." (numeric-pad point),
// "+", "-"; {ENTER} {ESC} {UP} {DOWN} {LEFT} {RIGHT} {PGUP} {PGDN} {DEL} {SHIFT}
// and {VK:0xNN}. False with a message for anything else.
bool parse_key_script(const std::string& script, std::vector<KeyEvent>& keys, std::string& error);
