/*
 * Holds back Ctrl and Shift presses for the running program; a per-modifier spent flag, set when
 * the window uses that modifier, drops its auto-repeats until release.
 */
#include "halden/dialog/held_modifiers.h"

namespace {
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
} // namespace

bool HeldModifiers::holds(uint32_t code) {
    return code == VK_CONTROL || code == VK_SHIFT;
}

void HeldModifiers::pressed(uint32_t code) {
    // A spent modifier's repeats are dropped, and presses beyond MAX_HELD are discarded.
    bool spent = code == VK_CONTROL ? m_controlSpent : m_shiftSpent;
    if (!spent && m_held.size() < MAX_HELD) m_held.push_back(code);
}

std::vector<uint32_t> HeldModifiers::take() {
    std::vector<uint32_t> held;
    held.swap(m_held);
    return held;
}

void HeldModifiers::used_by_window(bool control, bool shift) {
    m_held.clear();
    m_controlSpent = m_controlSpent || control;
    m_shiftSpent = m_shiftSpent || shift;
}

// Clears only this key's spent flag, yet hands back every held press of either modifier.
std::vector<uint32_t> HeldModifiers::released(uint32_t code) {
    (code == VK_CONTROL ? m_controlSpent : m_shiftSpent) = false;
    return take();
}

void HeldModifiers::clear() {
    m_held.clear();
    m_controlSpent = m_shiftSpent = false;
}
