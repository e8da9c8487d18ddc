// The text console: a cursor in pixels over a rectangle of the screen, one of
// the nine fonts, a text and a background colour. It never scrolls: past the
// last line the next write clears it and starts at the top. Texts are GB2312
// bytes; every write is also handed to the console sink (standard output in a
// headless run, a recorder in tests).
#pragma once

#include "raster/pixel_buffer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct DrawingContext;

struct ConsoleRecord {
    int16_t CursorX = 0;
    int16_t CursorY = 0;
    int16_t Left = 0;
    int16_t Right = 0;
    int16_t Top = 0;
    int16_t Bottom = 0;
    int16_t CharWidth = 0;
    int16_t CharHeight = 0;
    ColourRef TextColour = 0xFFFFFF;
    ColourRef BackColour = 0x000000;
    ColourRef ThirdColour = 0x808080;
    DrawingContext* Surface = nullptr; // none: the screen
};
extern ConsoleRecord Console;

using ConsoleSink = std::function<void(std::string_view text)>;
// Installs a sink (empty: none) and returns the previous one.
ConsoleSink SetConsoleSink(ConsoleSink sink);

void ConsoleSetup(int16_t left, int16_t top, int16_t right, int16_t bottom,
                  DrawingContext* surface);
void ConsoleClear();
// ConsoleClear and the cursor to the top left, as a machine reset does.
void ConsoleClearHome();
void ConsoleWrite(std::string_view text);
void ConsoleSetColours(ColourRef text, ColourRef background, ColourRef third);
void ConsoleSetFont(uint32_t index);
// One run of text at (x, y) with the context's font, colours and background
// mode; pushes the frame when drawn on the screen (surface none).
void DrawTextRun(int x, int y, std::string_view text, DrawingContext* surface);

// The console services of group B.
void ServiceConsoleClear(uint32_t);   // 35
void ServiceCursorByCell(uint32_t);   // 36
void ServiceConsoleColours(uint32_t); // 37
void ServiceConsoleFont(uint32_t);    // 38
void ServiceCursorByPixel(uint32_t);  // 42
void ServiceBackgroundMode(uint32_t); // 44
void ServiceSetScreenSize(uint32_t);  // 16

// A UTF-8 text of our own in the console's GB2312.
std::string ConsoleText(std::string_view utf8);
