/*
 * Keeps one console record of cursor, bounds, colours and character size, and draws text into a
 * drawing context. That context is the given surface, or the screen's context when the surface is
 * null. ConsoleSetup must run first: it resizes the LCD, sets the bounds, colours and font, and
 * clears. ConsoleWrite lays text out through the font and draw_text_run, then moves the cursor by
 * cells, clearing and homing when it is below the last full row. Drawing on the screen pushes a
 * frame. The Service functions read their arguments from machine registers or memory and forward
 * them to these functions.
 */
#include "simvm/console.h"

#include "platform/gb2312.h"
#include "simvm/drawing_limits.h"
#include "simvm/fonts.h"
#include "simvm/lcd_link.h"
#include "simvm/machine.h"

#include <cstring>
#include <utility>

// The one record every function and service here reads and changes.
ConsoleRecord Console;

namespace {

// Empty unless set, and sees each text ConsoleWrite gets before it is drawn.
ConsoleSink g_sink;

DrawingContext* ContextOf(DrawingContext* surface) {
    // The screen's context may be null too, so every caller checks the result.
    return surface ? surface : Screen.Context;
}

// Cursor arithmetic wraps at 16 bits, as the record's fields do.
int16_t Wrap(int value) {
    // Values keep their low 16 bits, so 32768 becomes -32768.
    return int16_t(uint16_t(value));
}

void NextLine() {
    Console.CursorX = 0;
    // Does not check the bottom; the next ConsoleWrite clears when the cursor has gone past it.
    Console.CursorY = Wrap(Console.CursorY + Console.CharHeight);
}

} // namespace

ConsoleSink SetConsoleSink(ConsoleSink sink) {
    // Returns the previous sink so a caller can put it back.
    return std::exchange(g_sink, std::move(sink));
}

void ConsoleSetup(int16_t left, int16_t top, int16_t right, int16_t bottom,
                  DrawingContext* surface) {
    LcdReconfigure(right - left, bottom - top, 32);
    Console.CursorX = 0;
    Console.CursorY = 0;
    Console.Left = left;
    Console.Right = right;
    Console.Top = top;
    Console.Bottom = bottom;
    Console.Surface = surface;
    // Colours and font are set before clearing so that the clear uses the new background.
    ConsoleSetColours(0xFFFFFF, 0x000000, 0x808080);
    ConsoleSetFont(0);
    ConsoleClear();
}

void ConsoleClear() {
    DrawingContext* context = ContextOf(Console.Surface);
    if (!context) return;
    context->Bitmap.fill({Console.Left, Console.Top, Console.Right, Console.Bottom},
                         pixel_of(Console.BackColour));
    // Only drawing on the screen pushes a frame; a separate surface does not.
    if (!Console.Surface) PushFrame();
}

void ConsoleClearHome() {
    ConsoleClear();
    Console.CursorX = 0;
    Console.CursorY = 0;
}

void ConsoleSetColours(ColourRef text, ColourRef background, ColourRef third) {
    Console.TextColour = text;
    Console.BackColour = background;
    Console.ThirdColour = third;
    if (DrawingContext* context = ContextOf(Console.Surface)) {
        context->Colours.text = text;
        context->Colours.background = background;
    }
}

void ConsoleSetFont(uint32_t index) {
    DrawingContext* context = ContextOf(Console.Surface);
    if (!context) return;
    // Only the low byte selects the font, so 257 picks font 1.
    index &= 0xFF;
    // Choosing the font in use keeps it: making a font looks it up and opens its
    // file, far too much for a program that sets its font before every write.
    // A font that cannot be made leaves the current one in place.
    if (index < kConsoleFontCount && !(context->Font && context->Font->Index() == int(index))) {
        if (auto font = ConsoleFont::Create(int(index))) context->Font = std::move(font);
    }
    // With no font, the character size keeps its previous values.
    if (context->Font) {
        Console.CharWidth = int16_t(context->Font->CharWidth());
        Console.CharHeight = int16_t(context->Font->CharHeight());
    }
}

void DrawTextRun(int x, int y, std::string_view text, DrawingContext* surface) {
    DrawingContext* context = ContextOf(surface);
    if (!context || !context->Font) return;
    // The context's colours and background mode decide how the run is painted.
    std::vector<const GlyphMask*> glyphs = context->Font->Layout(text);
    draw_text_run(context->Bitmap, x, y, context->Font->CharHeight(), glyphs, context->Colours);
    if (!surface) PushFrame();
}

void ConsoleWrite(std::string_view text) {
    if (g_sink) g_sink(text);
    // Checked before drawing. With bottom 96 and cells 16 high, a cursor at y 81 or lower clears
    // the area and starts again at the top.
    if (Console.CursorY > Console.Bottom - Console.CharHeight) {
        Console.CursorX = 0;
        Console.CursorY = 0;
        ConsoleClear();
    }
    const size_t length = text.size();
    // Only a text that is exactly one newline or carriage return moves down without drawing.
    if (text == "\n" || text == "\r") {
        NextLine();
    } else if (text == "\t") {
        // A tab paints eight spaces and moves the cursor eight columns.
        DrawTextRun(Console.CursorX, Console.CursorY, "        ", Console.Surface);
        Console.CursorX = Wrap(Console.CursorX + 8 * Console.CharWidth);
    } else if (length > 0) {
        DrawTextRun(Console.CursorX, Console.CursorY, text, Console.Surface);
        // The cursor moves as if the text had wrapped; a font without width
        // (none could be made) counts as one column.
        int columns =
            Console.CharWidth > 0 ? (Console.Right - Console.Left) / Console.CharWidth : 1;
        if (columns < 1) columns = 1;
        Console.CursorX = Wrap(Console.CursorX + Console.CharWidth * int(length % size_t(columns)));
        Console.CursorY =
            Wrap(Console.CursorY + Console.CharHeight * int(length / size_t(columns)));
        // A text ending in a line break also starts a new line after the move.
        if (text.back() == '\r' || text.back() == '\n') NextLine();
    }
    // A cursor with no room left for one more cell wraps to the next line.
    if (Console.CursorX > Console.Right - Console.CharWidth) NextLine();
}

std::string ConsoleText(std::string_view utf8) {
    std::string gb;
    // The conversion's result is ignored; whatever gb holds is returned.
    utf8_to_gb2312(utf8, gb);
    return gb;
}

void ServiceConsoleClear(uint32_t) {
    ConsoleClear();
    Console.CursorX = 0;
    Console.CursorY = 0;
}

void ServiceCursorByCell(uint32_t) {
    // Column comes from R7 and row from R6, both 1-based and read as signed 16 bits. A zero or
    // negative value leaves the cursor where it is. Column 3 with 8-pixel cells gives x 16.
    const int column = int16_t(Machine.R[7]), row = int16_t(Machine.R[6]);
    if (column < 1 || row < 1) return;
    Console.CursorX = Wrap((column - 1) * Console.CharWidth);
    Console.CursorY = Wrap((row - 1) * Console.CharHeight);
    // A position past the right or bottom edge goes back to the left or top bound.
    if (Console.CursorX > Console.Right - 1) Console.CursorX = Console.Left;
    if (Console.CursorY > Console.Bottom - 1) Console.CursorY = Console.Top;
}

void ServiceConsoleColours(uint32_t) {
    const uint32_t at = Machine.R[7];
    // A block outside machine memory changes nothing.
    if (at > Machine.MemorySize || Machine.MemorySize - at < 12) return;
    uint32_t words[3];
    std::memcpy(words, Machine.Memory + at, sizeof words);
    ConsoleSetColours(words[2], words[1], words[0]);
}

void ServiceConsoleFont(uint32_t) {
    ConsoleSetFont(Machine.R[7]);
}

void ServiceCursorByPixel(uint32_t) {
    // A pixel position with x from R6 and y from R7, taken without any clamping.
    Console.CursorX = int16_t(Machine.R[6]);
    Console.CursorY = int16_t(Machine.R[7]);
}

void ServiceBackgroundMode(uint32_t) {
    DrawingContext* context = ContextOf(Console.Surface);
    // Only the low byte counts. The values 1 and 2 follow BackgroundMode's numbering; any other
    // value leaves the mode unchanged.
    const uint8_t mode = uint8_t(Machine.R[7]);
    if (!context) return;
    if (mode == 1) context->Colours.mode = BackgroundMode::Transparent;
    if (mode == 2) context->Colours.mode = BackgroundMode::Opaque;
}

// A size beyond the drawing limits is refused: the screen stays as it was.
void ServiceSetScreenSize(uint32_t) {
    // Width comes from R6 and height from R7, read as signed 16 bits.
    const int16_t width = int16_t(Machine.R[6]), height = int16_t(Machine.R[7]);
    // The current screen's pixel count, or 0 when there is no bitmap, is passed to the limit
    // check.
    const int64_t screen = Screen.Bitmap ? int64_t(Screen.Width) * Screen.Height : 0;
    if (!PixelsAllowed(width, height, 1, screen)) return;
    // The console starts over on the screen's context with the new size.
    ConsoleSetup(0, 0, width, height, nullptr);
}
