// Which keys are held down, in place of the system's key-state query: a window
// that receives key messages reports them here, and anyone may ask.
#pragma once

#include <cstdint>

constexpr uint32_t kKeyDownMessage = 256;
constexpr uint32_t kKeyUpMessage = 257;

// Takes note of a key-down or key-up message (other messages are ignored).
void key_state_message(uint32_t message, uint32_t virtual_key);
// True while the virtual key (its low byte) is held down.
bool key_is_down(uint32_t virtual_key);
void key_state_reset();
