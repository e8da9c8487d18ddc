// The text screen of PRINT and INPUT: 6 rows of 20 single-byte columns over the
// emulated screen, with the cursor in g_cursorRow and g_cursorCol.
#pragma once

#include <cstddef>

#include "halden/device/keys.h"

// Clears the whole screen (column 159 is not part of it) and homes the cursor.
void clear_text_screen();
// Puts a text at the cursor by PRINT's output rule.
void print_text(const char* text, size_t length);
// Waits for the next key the interpreter accepts; false when Stop was pressed.
bool wait_key(DeviceKey& key);
