// The simulator's icon, drawn in code: a hand-held device with its LCD and keypad.
#pragma once

#include <QImage>

QImage draw_lcd_icon(int side);
