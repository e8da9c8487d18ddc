// Quillo programs compiled and run as halden --run runs them: what they leave on
// the screen. What programs show in the message line and how they end is
// checked by the program files of tests/programs.
#include "halden/cli/tests/run_fixture.h"

#include <algorithm>

#include "halden/cli/headless_run.h"
#include "icode/intermediate_code.h"

namespace {
// What a text looks like when drawn alone at (x, y) on a cleared screen.
std::string drawn(int x, int y, const char* text, int w, int h) {
    EmuScreen* shown = g_screen;
    std::string picture;
    {
        TestScreen alone;
        scr_text(uint8_t(x), uint8_t(y), text);
        picture = screen_area(alone.screen, x, y, w, h);
    }
    g_screen = shown;
    return picture;
}

std::string blank(int w, int h) {
    std::string text;
    for (int row = 0; row < h; ++row)
        text += std::string(size_t(w), '.') + '\n';
    return text;
}

int ink_count_of(const char* text) {
    std::string picture = drawn(0, 0, text, 160, 16);
    return int(std::count(picture.begin(), picture.end(), '#'));
}

using ScreenRun = InterpRun;

TEST_F(ScreenRun, EndAloneLeavesABlankScreen) {
    scr_fill_box(0, 0, 158, 95);
    EXPECT_EQ(run("END\n").exit_status, 0);
    EXPECT_EQ(ink_count(m_screen.screen), 0);
}

TEST_F(ScreenRun, RunErrorTextAtTopLeft) {
    EXPECT_EQ(run("A = 0\nA = 1 / A\nEND\n").exit_status, 4);
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "Zero Divided!", 160, 16));
    EXPECT_EQ(run_file(m_dir.file("missing.bsc")).exit_status, 10);
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "FILE OPEN ERROR", 160, 16));
    EXPECT_EQ(run_file("").exit_status, 10);
}

// A stop request reaches a loop that runs only the loop's own hot handlers (MOV,
// SUB, IF, ADD, ADDTO, FORTEST, JMP): the run ends with code 0 and no message.
TEST_F(ScreenRun, StopEndsAnEndlessLoop) {
    RunResult result =
        run("1 FOR I = 1 TO 2\nI = I - 1\nIF I THEN S = S + 1\nNEXT I\nGOTO 1\nEND\n", "", 200);
    EXPECT_EQ(result.exit_status, EXIT_RUN_TIMEOUT);
    EXPECT_EQ(result.end_code, 0);
    EXPECT_EQ(ink_count(m_screen.screen), 0);
}

TEST_F(ScreenRun, SeventhPrintStartsANewScreen) {
    run("PRINT \"A\"\nPRINT \"B\"\nPRINT \"C\"\nPRINT \"D\"\nPRINT \"E\"\nPRINT \"F\"\n"
        "PRINT \"G\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "G", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 80), blank(160, 80));
}

TEST_F(ScreenRun, PrintWrapsAtTwentyColumns) {
    run("PRINT \"12345678901234567890ABCD\"\nPRINT\nPRINT 7; \"x\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "12345678901234567890", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 16), drawn(0, 16, "ABCD", 160, 16));
    EXPECT_EQ(area(0, 32, 160, 16), blank(160, 16)); // PRINT without items
    EXPECT_EQ(area(0, 48, 160, 16), drawn(0, 48, "7x", 160, 16));
}

// Up to 60 bytes a text wraps from the cursor; a longer one is drawn from the top
// left and leaves the cursor at row 6, so the end of its PRINT clears the screen.
// String variables hold 31 bytes, so such texts come from image strings.
TEST_F(ScreenRun, PrintOfMoreThanSixtyBytesEndsInAClearedScreen) {
    auto print_image_string = [&](const std::string& text) {
        std::vector<uint8_t> code = {OP_PRINT, 0,    0, 0xFC, 0xFF, 0xFA,  0xFF,
                                     0,        0x58, 0, 0xFF, 0xFF, OP_END};
        code.insert(code.end(), text.begin(), text.end());
        code.push_back(0);
        return run_file(image(code)).exit_status;
    };
    const std::string sixty = "12345678901234567890ABCDEFGHIJKLMNOPQRST12345678901234567890";
    EXPECT_EQ(print_image_string(sixty), 0);
    EXPECT_EQ(area(0, 32, 160, 16), drawn(0, 32, "12345678901234567890", 160, 16));
    EXPECT_EQ(print_image_string(sixty + "X"), 0);
    EXPECT_EQ(area(0, 0, 159, 96), blank(159, 96)); // the clear leaves column 159
}

TEST_F(ScreenRun, PrintKeepsADoubleByteCharacterWhole) {
    // 19 single bytes, then a character that would straddle the row's end.
    run("PRINT \"1234567890123456789\xD6\xD0\"\nEND\n");
    EXPECT_EQ(area(0, 0, 160, 16), drawn(0, 0, "1234567890123456789", 160, 16));
    EXPECT_EQ(area(0, 16, 160, 16), drawn(0, 16, "\xD6\xD0", 160, 16));
}

TEST_F(ScreenRun, LocateClamps) {
    run("LOCATE(9, 30)\nPRINT \"X\"\nLOCATE(0, 0)\nPRINT \"Y\"\nLOCATE(2, 3)\nPRINT \"Z\"\nEND\n");
    EXPECT_EQ(area(152, 80, 8, 16), drawn(152, 80, "X", 8, 16));
    EXPECT_EQ(area(0, 0, 8, 16), drawn(0, 0, "Y", 8, 16));
    EXPECT_EQ(area(16, 16, 8, 16), drawn(16, 16, "Z", 8, 16));
    EXPECT_EQ(ink_count(m_screen.screen),
              ink_count_of("X") + ink_count_of("Y") + ink_count_of("Z"));
}

TEST_F(ScreenRun, GraphicsClampTheFirstCorner) {
    run("PSET(200, -5, 1)\nEND\n");
    EXPECT_TRUE(m_screen.screen.IsInk(159, 0));
    EXPECT_EQ(ink_count(m_screen.screen), 1);

    // 300 passes on as 44; a second corner left of the first draws nothing.
    run("BOX(10, 10, 300, 20)\nBOX(50, 30, 300, 40)\nEND\n");
    EXPECT_TRUE(m_screen.screen.IsInk(44, 10));
    EXPECT_FALSE(m_screen.screen.IsInk(45, 10));
    // The clear-screen at load leaves column 159, and with it the earlier point.
    EXPECT_EQ(ink_count(m_screen.screen), 2 * 35 + 2 * 9 + 1);

    run("FILLRECT(-3, -3, 1, 1)\nLINE(0, 95, 9, 95)\nLCDREVERSE(0, 0, 1, 0)\nEND\n");
    EXPECT_EQ(area(0, 0, 3, 2), picture({"...", "##."}));
    EXPECT_EQ(area(0, 95, 11, 1), picture({"##########."}));
}

TEST_F(ScreenRun, SysputcharPicksTheFontByCode) {
    run("SYSPUTCHAR(0, 0, 65)\nSYSPUTCHAR(8, 0, -10544)\nSYSPRTSTRG(24, 0, -12)\nEND\n");
    EXPECT_EQ(area(0, 0, 48, 16), drawn(0, 0, "A\xD6\xD0-12", 48, 16));
}

} // namespace
