// Bringing up the emulator: fonts, the screen the interpreter draws on, and the
// interpreter thread, which is started once and serves every run after that.
#pragma once

#include <string>

class EmuScreen;

// Loads the fonts from font_directory (the executable's directory when empty),
// makes screen the one the primitives draw on and starts the interpreter thread
// unless it runs already. False when the thread could not be started.
bool start_emulator(EmuScreen* screen, const std::string& font_directory = {});
