// The --keys text of a headless run, written as for halden: a-z, A-Z, 0-9,
// space, ".", "+", "-", {ENTER} {ESC} {UP} {DOWN} {LEFT} {RIGHT} {PGUP} {PGDN}
// {DEL} {SHIFT} {VK:0xNN}, {WAIT:MS} and {TICKS:N}, and also {F2}, {CLICK:X,Y} and Chinese
// characters of GB2312 (UTF-8 on the command line). Each key becomes the
// messages the LCD companion would send the "Sim" window for it: a capital
// letter is typed with Caps Lock switched on around it, "." is the numeric
// pad's point, as halden takes them.
#pragma once

#include "platform/window_bus.h"

#include <string>
#include <vector>

struct ScriptKey {
    std::vector<WindowMessage> Messages;
    uint32_t WaitMs = 0;    // {WAIT:MS}: the next keys come this much later
    bool TicksStep = false; // {TICKS:N}: the program timer ticks N times first
    uint32_t Ticks = 0;
};

// A script with a {TICKS:N} runs on counted time (see headless.h).
bool CountsTicks(const std::vector<ScriptKey>& keys);

// False with a message for anything the syntax does not know.
bool ParseKeyScript(const std::string& script, std::vector<ScriptKey>& keys, std::string& error);
