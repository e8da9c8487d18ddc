/*
 * Turns Qt key events into Windows virtual-key codes for the emulated program, tells system keys
 * apart, and infers the Caps Lock state from typed letters. Letters, digits and function keys are
 * computed by offset, and other keys are looked up in two tables. The pad table is searched first
 * when the keypad modifier is set, so the same Qt key can give two codes. A result of 0 means the
 * key has no code.
 */
#include "halden/dialog/qt_key_map.h"

namespace {
// One table row: a Qt key and the code it stands for, where several Qt keys may share one code.
struct KeyCode {
    int qt_key;
    uint8_t virtual_key;
};

// Keys off the numeric pad (or that Windows does not tell apart from it).
const KeyCode g_mainKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // Punctuation keys of a US keyboard, unshifted and shifted alike.
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits keep the digit's code.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Keys of the numeric pad with a code of their own (Num Lock on).
const KeyCode g_padKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// A linear scan that returns the first matching row's code, or 0 when the key is absent, which the
// caller treats as not found.
uint32_t look_up(const KeyCode* table, size_t size, int qt_key) {
    for (size_t i = 0; i < size; ++i)
        if (table[i].qt_key == qt_key) return table[i].virtual_key;
    return 0;
}
} // namespace

uint32_t windows_virtual_key(int qt_key, Qt::KeyboardModifiers modifiers) {
    bool pad = modifiers.testFlag(Qt::KeypadModifier);
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return uint32_t(qt_key - Qt::Key_A + 'A');
    // Qt::Key_7 gives '7' off the pad and 0x60 + 7 = 0x67 on it, while F1 gives 0x70 and F12 0x7B.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return uint32_t(qt_key - Qt::Key_0) + (pad ? 0x60 : '0');
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return uint32_t(qt_key - Qt::Key_F1 + 0x70);
    // A pad key with no code of its own, such as Enter, falls through to the main table.
    if (pad)
        if (uint32_t code = look_up(g_padKeys, std::size(g_padKeys), qt_key)) return code;
    return look_up(g_mainKeys, std::size(g_mainKeys), qt_key);
}

bool is_system_key(int qt_key, Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::AltModifier) || qt_key == Qt::Key_Alt || qt_key == Qt::Key_F10;
}

void CapsLockTracker::key_pressed(int qt_key, Qt::KeyboardModifiers modifiers,
                                  const QString& text) {
    if (qt_key == Qt::Key_CapsLock) {
        m_on = !m_on;
        return;
    }
    // Only a plain letter with one character of text shows the case: 'A' typed without Shift means
    // on, while 'A' with Shift or 'a' without it means off.
    if (qt_key < Qt::Key_A || qt_key > Qt::Key_Z || text.size() != 1) return;
    QChar letter = text.at(0);
    if (!letter.isLetter() || modifiers.testFlag(Qt::ControlModifier)) return;
    m_on = letter.isUpper() != modifiers.testFlag(Qt::ShiftModifier);
}
