// halden's two font files, read whole into memory: "emudict.dll" (16 x 16 glyphs in
// GBK order) and "halden.dll" (8 x 16 glyphs), plain data despite the extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The whole file, or null; written before the interpreter thread starts.
extern uint8_t* g_font8;
extern size_t g_font8Size;
extern uint8_t* g_font16;
extern size_t g_font16Size;

// Reads emudict.dll into g_font16, then halden.dll into g_font8, from the directory
// of the running executable or the one given. A missing file shows "Can't find dll
// file!" and stops loading; a buffer that cannot be had shows "Malloc failed!" and
// leaves that font null. Fonts loaded before are released first.
void load_fonts();
void load_fonts(const std::string& directory);
// Releases both buffers and sets both pointers to null.
void free_fonts();

// The 16 bytes of a glyph of halden.dll, or null when there is no font or the file
// ends before it.
const uint8_t* font8_glyph(uint8_t code);
// The 32 bytes of the glyph of a double-byte character (lead byte * 256 + trail
// byte), or null outside the layout, without a font or past the end of the file.
const uint8_t* font16_glyph(uint16_t code);
