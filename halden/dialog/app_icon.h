// halden's icon, drawn in code: a hand-held device with its LCD and keypad.
#pragma once

#include <QIcon>
#include <QImage>

// The icon as a square picture of the given side, on a transparent ground.
QImage draw_app_icon(int side);
// The icon in the sizes a window and a desktop ask for.
QIcon app_icon();
