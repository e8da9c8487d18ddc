// The emulated screen written out: as a PNG or PBM picture, or as text.
#pragma once

#include <string>

class EmuScreen;

// PBM when the path ends in ".pbm" (ink black), PNG otherwise (the screen's own
// colours). False when the file cannot be written.
bool write_screen_file(const EmuScreen& screen, const std::string& path);
// One line a row, '#' for ink and '.' for background.
std::string screen_as_text(const EmuScreen& screen);
