/*
 * Table-driven checks of the Qt key translation: windows_virtual_key turns a Qt key code plus
 * modifiers into a Windows virtual-key code, is_system_key classifies Alt combinations and F10,
 * and CapsLockTracker infers the Caps Lock state from a run of presses. The rows of the first two
 * tests stand alone. In the tracker test the rows run in order through one tracker, so every
 * expectation depends on the presses before it.
 */
#include "halden/dialog/qt_key_map.h"

#include <gtest/gtest.h>

namespace {
struct KeyCase {
    int qt_key;
    Qt::KeyboardModifiers modifiers;
    uint32_t virtual_key;
};

TEST(QtKeyMap, GivesTheWindowsVirtualKeyCode) {
    // Default-constructed flags: no modifier at all.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Shifted symbols expect the code of their unshifted key (Key_Plus with Shift gives the same
    // 0xBB as Key_Equal). Keypad keys differ from their main-keyboard twins only where the table
    // says so: Period gives 0x6E with pad and 0xBE without. A key with no mapping, such as
    // VolumeUp, gives 0.
    const KeyCase cases[] = {
        {Qt::Key_A, none, 0x41},
        {Qt::Key_Z, shift, 0x5A},
        {Qt::Key_0, none, 0x30},
        {Qt::Key_9, none, 0x39},
        {Qt::Key_Exclam, shift, 0x31},
        {Qt::Key_ParenRight, shift, 0x30},
        {Qt::Key_7, pad, 0x67},
        {Qt::Key_Space, none, 0x20},
        {Qt::Key_Left, none, 0x25},
        {Qt::Key_Up, none, 0x26},
        {Qt::Key_Right, none, 0x27},
        {Qt::Key_Down, none, 0x28},
        {Qt::Key_PageUp, none, 0x21},
        {Qt::Key_PageDown, none, 0x22},
        {Qt::Key_Return, none, 0x0D},
        {Qt::Key_Enter, pad, 0x0D},
        {Qt::Key_Escape, none, 0x1B},
        {Qt::Key_Delete, none, 0x2E},
        {Qt::Key_Delete, pad, 0x2E},
        {Qt::Key_Shift, shift, 0x10},
        {Qt::Key_Period, pad, 0x6E},
        {Qt::Key_Period, none, 0xBE},
        {Qt::Key_Equal, none, 0xBB},
        {Qt::Key_Plus, shift, 0xBB},
        {Qt::Key_Plus, pad, 0x6B},
        {Qt::Key_Minus, none, 0xBD},
        {Qt::Key_Underscore, shift, 0xBD},
        {Qt::Key_Minus, pad, 0x6D},
        {Qt::Key_Tab, none, 0x09},
        {Qt::Key_Backtab, shift, 0x09},
        {Qt::Key_F1, none, 0x70},
        {Qt::Key_F12, none, 0x7B},
        {Qt::Key_CapsLock, none, 0x14},
        {Qt::Key_VolumeUp, none, 0},
    };
    // The key is printed in hex so that a failing row can be found in the table.
    for (const KeyCase& c : cases)
        EXPECT_EQ(windows_virtual_key(c.qt_key, c.modifiers), c.virtual_key)
            << "Qt key 0x" << std::hex << c.qt_key;
}

TEST(QtKeyMap, AltCombinationsAndF10AreSystemKeys) {
    EXPECT_TRUE(is_system_key(Qt::Key_X, Qt::AltModifier));
    EXPECT_TRUE(is_system_key(Qt::Key_F10, Qt::NoModifier));
    EXPECT_FALSE(is_system_key(Qt::Key_X, Qt::ShiftModifier));
    EXPECT_FALSE(is_system_key(Qt::Key_Escape, Qt::NoModifier));
}

TEST(CapsLockTracker, LearnsTheStateFromLettersAndTheCapsLockKey) {
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool on_after;
    };
    const Press presses[] = {
        {Qt::Key_A, Qt::NoModifier, "a", false},
        {Qt::Key_A, Qt::NoModifier, "A", true},     // upper case without Shift
        {Qt::Key_1, Qt::NoModifier, "1", true},     // digits tell nothing
        {Qt::Key_B, Qt::ShiftModifier, "b", true},  // Shift with Caps Lock on
        {Qt::Key_B, Qt::ShiftModifier, "B", false}, // Shift alone
        {Qt::Key_C, Qt::ControlModifier, "\x03", false},
        {Qt::Key_CapsLock, Qt::NoModifier, "", true}, // flips until a letter tells
        {Qt::Key_CapsLock, Qt::NoModifier, "", false},
        {Qt::Key_CapsLock, Qt::NoModifier, "", true},
        {Qt::Key_D, Qt::NoModifier, "d", false},
    };
    // One tracker serves all rows, so each expected state follows from every earlier press;
    // reordering the rows changes the expectations.
    CapsLockTracker tracker;
    for (const Press& press : presses) {
        tracker.key_pressed(press.key, press.modifiers, QString::fromLatin1(press.text));
        EXPECT_EQ(tracker.on(), press.on_after)
            << "after key 0x" << std::hex << press.key << " text '" << press.text << "'";
    }
}
} // namespace
