/*
 * Keeps one atomic down flag per key, set by key messages and read or cleared from any thread.
 */
#include "platform/key_state.h"

#include <atomic>

namespace {
// Indexed by the low byte of the key number, so 0x141 shares the slot of 0x41.
std::atomic<bool> g_down[256];
}

void key_state_message(uint32_t message, uint32_t virtual_key) {
    // Messages other than key down and key up leave every flag unchanged.
    if (message == kKeyDownMessage || message == kKeyUpMessage)
        g_down[virtual_key & 0xFF].store(message == kKeyDownMessage);
}

bool key_is_down(uint32_t virtual_key) {
    return g_down[virtual_key & 0xFF].load();
}

void key_state_reset() {
    for (auto& key : g_down)
        key.store(false);
}
