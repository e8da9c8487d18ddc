// Qt's key events in the terms of the hand-over: the Windows virtual-key code of a
// key, and the Caps Lock state, which Qt does not report and which is therefore
// learnt from the keys themselves.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>

// The Windows virtual-key code of a Qt key, 0 for a key Windows has no code for.
// Keys of the numeric pad carry Qt::KeypadModifier.
uint32_t windows_virtual_key(int qt_key, Qt::KeyboardModifiers modifiers);

// Keys that reach a Windows dialog as system keys (with Alt, and F10): the key
// capture leaves them to the dialog.
bool is_system_key(int qt_key, Qt::KeyboardModifiers modifiers);

// The Caps Lock state as the key presses show it: a letter whose case differs from
// what Shift alone gives means Caps Lock is on; a press of Caps Lock itself flips
// the state until the next letter tells for sure.
class CapsLockTracker {
public:
    void key_pressed(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);
    bool on() const { return m_on; }

private:
    bool m_on = false;
};
