// Which key events of the LCD window are the program's. A key combination the
// window takes as a shortcut (Ctrl+- and the other zoom keys, Alt+F and the
// menus) reaches the program neither pressed nor released, the Ctrl or Alt that
// began it included: such a modifier press is held back until the next key
// shows what it is for. A lone tap of it reaches the program as press and
// release when it is let go; with a key the window does not take it reaches the
// program before that key.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct KeyMessage {
    uint32_t Message; // key-down or key-up
    uint32_t VirtualKey;
    uint32_t LParam;
    bool operator==(const KeyMessage&) const = default;
};

// A key as the keyboard has it: its release may come with another Qt key than
// its press (Shift let go first turns "+" back into "="), so presses and
// releases are matched by this.
using PhysicalKey = int64_t;

class ShortcutKeys {
public:
    // Qt offers the window's shortcuts the press of this key first.
    void Offered(PhysicalKey key, int qtKey);
    // A press the view received (so no shortcut took it): what the program gets.
    std::vector<KeyMessage> Pressed(PhysicalKey key, int qtKey, uint32_t virtualKey);
    // A release the view received (not an automatic repeat).
    std::vector<KeyMessage> Released(PhysicalKey key, int qtKey, uint32_t virtualKey);
    // The keys go elsewhere (a menu opened, another window): presses held back
    // are forgotten.
    void FocusLost();

private:
    struct Held {
        int Key;
        uint32_t VirtualKey;
        bool Sent;  // its press has reached the program
        bool Taken; // it began a shortcut of the window
    };
    void Settle();
    bool Holds(int qtKey) const;

    std::vector<Held> m_held;      // in the order pressed
    PhysicalKey m_offered = 0;     // offered to the shortcuts, its press not seen yet
    std::set<PhysicalKey> m_taken; // pressed for the window: their releases are its too
};
