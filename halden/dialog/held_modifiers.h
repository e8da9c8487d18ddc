// While a program runs, a press of Ctrl or Shift is held back until the next
// key shows what it was for: the start of one of the window's own combinations
// (Ctrl with plus or minus to zoom, Shift+F5 to stop), which the program never
// sees, or anything else, before which the program gets the held presses as it
// always did. Keys are Windows virtual-key codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class HeldModifiers {
public:
    // Ctrl and Shift wait; every other key goes to the program at once.
    static bool holds(uint32_t code);

    // A press or an auto-repeat of Ctrl or Shift.
    void pressed(uint32_t code);
    // The held presses, oldest first, for the program to get before its next
    // key; none are held afterwards.
    std::vector<uint32_t> take();
    // The window took a combination: the held presses are dropped, and the
    // modifiers it was made with send no more auto-repeats until released.
    void used_by_window(bool control, bool shift);
    // A release (not an auto-repeat's) of Ctrl or Shift: the presses held until
    // then were the program's after all.
    std::vector<uint32_t> released(uint32_t code);
    void clear();

private:
    // Enough for a few seconds of auto-repeat; more would only pile up.
    static constexpr size_t MAX_HELD = 64;
    std::vector<uint32_t> m_held;
    bool m_controlSpent = false;
    bool m_shiftSpent = false;
};
