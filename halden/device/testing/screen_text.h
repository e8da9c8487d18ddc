// Test support: the emulated screen as text, one line a row, '#' for ink and '.'
// for anything else, so that expected pictures can be written out in the tests.
#pragma once

#include "halden/device/emu_screen.h"
#include "halden/device/screen_primitives.h"

#include <initializer_list>
#include <string>

// A cleared 160 x 96 screen with the dialog's ink colour, installed as g_screen for
// the primitives while it lives.
struct TestScreen {
    EmuScreen screen;
    TestScreen() {
        screen.Create(kScreenWidth, kScreenHeight);
        screen.SetInkColour(make_colour(0x00, 0x00, 0x0F));
        screen.Clear();
        g_screen = &screen;
    }
    ~TestScreen() { g_screen = nullptr; }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;
};

// The rectangle of w x h pixels at (x, y); rows end with '\n'.
inline std::string screen_area(const EmuScreen& screen, int x, int y, int w, int h) {
    std::string text;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col)
            text += screen.IsInk(col, row) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// The whole screen, 96 rows of 160 characters.
inline std::string screen_text(const EmuScreen& screen) {
    return screen_area(screen, 0, 0, screen.Width(), screen.Height());
}

// The number of ink pixels on the whole screen.
inline int ink_count(const EmuScreen& screen) {
    int count = 0;
    for (char c : screen_text(screen))
        count += c == '#';
    return count;
}

// Rows given one string each, joined the way screen_area writes them.
inline std::string picture(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows)
        text += std::string(row) + '\n';
    return text;
}
