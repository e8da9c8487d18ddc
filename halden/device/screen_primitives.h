// Drawing primitives with which running programs paint the emulated screen. All
// take 8-bit coordinates: only the low byte of an argument counts and sums such as
// x + 8 wrap modulo 256. Every one draws through scr_point into *g_screen; pixels
// outside the picture are dropped one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class EmuScreen;

// Set once before the interpreter thread starts; with none set nothing is drawn.
extern EmuScreen* g_screen;

// on: non-zero draws ink, zero draws background.
void scr_point(uint8_t x, uint8_t y, uint8_t on);
bool scr_test(uint8_t x, uint8_t y);

// Glyphs are opaque: zero bits paint background. A code without a glyph (outside
// the GBK layout, past the end of the font file, or no font) draws a blank cell.
void scr_char8(uint8_t x, uint8_t y, uint8_t code);
void scr_char16(uint8_t x, uint8_t y, uint16_t code); // lead byte * 256 + trail byte
// Draws text up to its end or a zero byte: 0x0A starts a new line at the starting
// x, 0x0D is skipped, lines wrap after 20 columns (a double-byte character takes
// two and moves to the next line whole). A lead byte without a trail is skipped.
void scr_text(uint8_t x, uint8_t y, std::string_view text);
void scr_text(uint8_t x, uint8_t y, const char* text);
// A 1-bit picture (x1 - x0) wide and (y1 - y0) high behind a 12-byte header, each
// row ceil(width / 8) bytes, bit 7 leftmost, opaque. Bytes past size read as zero.
void scr_bitmap(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, const uint8_t* data, size_t size);

// Vertical and horizontal lines take no end beyond column 158 or row 95.
void scr_vline(uint8_t x, uint8_t y0, uint8_t y1, uint8_t on);
void scr_hline(uint8_t y, uint8_t x0, uint8_t x1, uint8_t on);
void scr_line(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t on);
// Rectangles need x0 <= x1 and y0 <= y1 (scr_fill_box only y0 <= y1).
void scr_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t on);
void scr_fill_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
void scr_clear_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
void scr_invert_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
// Circles are drawn only when wholly on the screen.
void scr_circle(uint8_t cx, uint8_t cy, uint8_t r, uint8_t on);
void scr_disc(uint8_t cx, uint8_t cy, uint8_t r);
void scr_erase_line(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
void scr_erase_box(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
void scr_erase_circle(uint8_t cx, uint8_t cy, uint8_t r);
