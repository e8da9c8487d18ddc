// Bringing up the emulator: fonts, the screen the interpreter draws on, and the
// interpreter thread, which is started once and serves every run after that.
#pragma once

#include <string>

class EmuScreen;

// Loads the fonts from font_directory (the executable's directory when empty),
// makes screen the one the primitives draw on, puts the device side's run state
// back as at process start (device_reset_state) and starts the interpreter thread
// unless it runs already. Call it while no program runs. False when the thread
// could not be started.
bool start_emulator(EmuScreen* screen, const std::string& font_directory = {});
