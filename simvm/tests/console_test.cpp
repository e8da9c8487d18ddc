#include "simvm/console.h"
#include "simvm/fonts.h"
#include "simvm/lcd_link.h"
#include "simvm/machine.h"
#include "simvm/machine_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The console over a 320 x 240 screen without companions; frames are counted.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink = SetFrameSink([this](const PixelBuffer&) { ++m_frames; });
        ConsoleSetup(0, 0, 320, 240, nullptr);
        ASSERT_NE(Screen.Bitmap, nullptr);
        ASSERT_GT(Console.CharWidth, 0) << "font 0 did not load";
    }
    void TearDown() override {
        ResetMachineState(); // the services' registers
        LcdVctRelease();
        SetFrameSink(std::move(m_previousSink));
    }
    // Ink of the text colour anywhere in the rectangle.
    bool Ink(int left, int top, int right, int bottom, ColourRef colour = 0xFFFFFF) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Screen.Bitmap->get(x, y) == pixel_of(colour)) return true;
        return false;
    }
    void Cursor(int x, int y) {
        Console.CursorX = int16_t(x);
        Console.CursorY = int16_t(y);
    }

    FrameSink m_previousSink;
    int m_frames = 0;
};

TEST_F(ConsoleTest, EveryFontRowHasItsHeightAndAHalfWidthAverage) {
    for (int i = 0; i < kConsoleFontCount; ++i) {
        ConsoleSetFont(uint32_t(i));
        EXPECT_EQ(Console.CharHeight, kConsoleFonts[i].Height) << i;
        EXPECT_GE(Console.CharWidth * 3, kConsoleFonts[i].Height) << i;
        EXPECT_LE(Console.CharWidth * 3, kConsoleFonts[i].Height * 2) << i;
        ASSERT_TRUE(Screen.Context->Font);
        EXPECT_EQ(Screen.Context->Font->Index(), i);
    }
    // Past the table (its low byte counts) the font stays, the metrics refresh.
    Console.CharHeight = 0;
    ConsoleSetFont(0x109); // low byte 9
    EXPECT_EQ(Screen.Context->Font->Index(), 8);
    EXPECT_EQ(Console.CharHeight, 24);
    ConsoleSetFont(0x103);
    EXPECT_EQ(Screen.Context->Font->Index(), 3);
    // Choosing it again keeps the font and the glyphs it has made.
    const ConsoleFont* in_use = Screen.Context->Font.get();
    ConsoleSetFont(3);
    EXPECT_EQ(Screen.Context->Font.get(), in_use);
    EXPECT_EQ(Console.CharHeight, kConsoleFonts[3].Height);
}

TEST_F(ConsoleTest, WritesMoveTheCursorAsTheConsoleRules) {
    const int w = Console.CharWidth, h = Console.CharHeight;
    const int columns = 320 / w;
    struct Case {
        std::string text;
        int x, y; // after the write, from (0, 0)
    } cases[] = {
        {"\n", 0, h},
        {"\r", 0, h},
        {"\t", 8 * w, 0},
        {"abc", 3 * w, 0},
        {"ab\r\n", 0, h},
        {ConsoleText("中文"), 4 * w, 0},
        {std::string(size_t(columns) + 3, 'x'), 3 * w, h}, // as if it had wrapped
        {std::string(size_t(columns), 'x'), 0, h},         // exactly a row: next line
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        Cursor(0, 0);
        ConsoleWrite(c.text);
        EXPECT_EQ(Console.CursorX, c.x) << c.text;
        EXPECT_EQ(Console.CursorY, c.y) << c.text;
    }
    // The cursor goes back to column 0, not to the left of the rectangle.
    Console.Left = 10;
    Cursor(50, 0);
    ConsoleWrite("\n");
    EXPECT_EQ(Console.CursorX, 0);
}

TEST_F(ConsoleTest, TextIsDrawnInOneRunAndTheLineAfterTheLastClears) {
    const int h = Console.CharHeight;
    ConsoleWrite(ConsoleText("中文") + "A");
    EXPECT_TRUE(Ink(0, 0, 4 * Console.CharWidth, h));                     // both characters
    EXPECT_TRUE(Ink(4 * Console.CharWidth, 0, 5 * Console.CharWidth, h)); // the A
    EXPECT_FALSE(Ink(0, h, 320, 240));
    // A long text runs off the right edge without wrapping its pixels.
    Cursor(0, 2 * h);
    ConsoleWrite(std::string(100, 'M'));
    EXPECT_TRUE(Ink(300, 2 * h, 320, 3 * h));
    EXPECT_FALSE(Ink(0, 3 * h, 320, 4 * h));

    // Twenty lines of font 0 fit on 240 pixels; the next write starts over.
    ConsoleSetFont(0);
    ServiceConsoleClear(0);
    for (int line = 0; line < 20; ++line)
        ConsoleWrite("line\r\n");
    EXPECT_EQ(Console.CursorY, 240);
    EXPECT_TRUE(Ink(0, 228, 320, 240));
    int frames = m_frames;
    ConsoleWrite("top");
    EXPECT_EQ(Console.CursorY, 0);
    EXPECT_FALSE(Ink(0, 228, 320, 240)); // cleared
    EXPECT_TRUE(Ink(0, 0, 320, 12));
    EXPECT_EQ(m_frames, frames + 2); // the clear and the text each push a frame
}

TEST_F(ConsoleTest, ConsoleServicesMoveTheCursorAndSetColoursAndModes) {
    const int w = Console.CharWidth, h = Console.CharHeight;
    Machine.R[7] = 1; // column
    Machine.R[6] = 1; // row
    Cursor(50, 50);
    ServiceCursorByCell(0);
    EXPECT_EQ(Console.CursorX, 0);
    EXPECT_EQ(Console.CursorY, 0);
    Machine.R[7] = 3;
    Machine.R[6] = 2;
    ServiceCursorByCell(0);
    EXPECT_EQ(Console.CursorX, 2 * w);
    EXPECT_EQ(Console.CursorY, h);
    Machine.R[7] = 0; // column 0: nothing
    ServiceCursorByCell(0);
    EXPECT_EQ(Console.CursorX, 2 * w);
    Machine.R[7] = 1000; // past the right: back to the left
    Machine.R[6] = 1000;
    ServiceCursorByCell(0);
    EXPECT_EQ(Console.CursorX, 0);
    EXPECT_EQ(Console.CursorY, 0);
    Machine.R[6] = 0x10005;
    Machine.R[7] = 0xFFFF; // low 16 bits, signed
    ServiceCursorByPixel(0);
    EXPECT_EQ(Console.CursorX, 5);
    EXPECT_EQ(Console.CursorY, -1);

    // Colours from a parameter block: third, background, text.
    uint8_t memory[16] = {};
    const uint32_t block[3] = {0x010203, 0x0000FF, 0x00FF00};
    std::memcpy(memory + 4, block, sizeof block);
    uint8_t* savedMemory = Machine.Memory;
    uint32_t savedSize = Machine.MemorySize;
    Machine.Memory = memory;
    Machine.MemorySize = sizeof memory;
    Machine.R[7] = 4;
    ServiceConsoleColours(0);
    Machine.R[7] = 8; // block would reach past memory: nothing changes
    ServiceConsoleColours(0);
    Machine.Memory = savedMemory;
    Machine.MemorySize = savedSize;
    EXPECT_EQ(Console.ThirdColour, 0x010203u);
    EXPECT_EQ(Console.BackColour, 0x0000FFu);
    EXPECT_EQ(Console.TextColour, 0x00FF00u);
    ServiceConsoleClear(0);
    EXPECT_EQ(Screen.Bitmap->get(319, 239), 0xFF0000u); // red background as a pixel

    // Transparent text keeps what is behind; 0 leaves the mode as it was.
    Machine.R[7] = 1;
    ServiceBackgroundMode(0);
    Machine.R[7] = 0;
    ServiceBackgroundMode(0);
    EXPECT_EQ(Screen.Context->Colours.mode, BackgroundMode::Transparent);
    Screen.Bitmap->fill({0, 0, 320, 240}, 0x123456);
    Cursor(0, 0);
    ConsoleWrite("W");
    EXPECT_TRUE(Ink(0, 0, w, h, 0x00FF00));
    EXPECT_FALSE(Ink(0, 0, w, h, 0x0000FF));
    Machine.R[7] = 2;
    ServiceBackgroundMode(0);
    ConsoleWrite("W");
    EXPECT_TRUE(Ink(w, 0, 2 * w, h, 0x0000FF));
}

TEST_F(ConsoleTest, ScreenSizeServiceReconfiguresTheScreen) {
    Machine.R[6] = 160;
    Machine.R[7] = 96;
    ServiceSetScreenSize(0);
    EXPECT_EQ(Screen.Width, 160);
    EXPECT_EQ(Screen.Height, 96);
    EXPECT_EQ(Screen.FrameSize, 160 * 96 * 4);
    EXPECT_EQ(Console.Right, 160);
    EXPECT_EQ(Console.TextColour, 0xFFFFFFu);
    // A size without pixels leaves no screen; the console goes on without one.
    Machine.R[6] = 0;
    ServiceSetScreenSize(0);
    EXPECT_EQ(Screen.Bitmap, nullptr);
    ConsoleWrite("nothing to draw on\r\n");
    Machine.R[6] = -5;
    ServiceSetScreenSize(0);
    EXPECT_EQ(Screen.Bitmap, nullptr);
}

} // namespace
