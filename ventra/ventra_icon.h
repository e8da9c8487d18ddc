// Ventra's icon, drawn in code: a source page turning into a device program.
#pragma once

#include <QIcon>
#include <QImage>

// The icon as a square picture of the given side, on a transparent ground.
QImage draw_ventra_icon(int side);
// The icon in the sizes a window and a desktop ask for.
QIcon ventra_icon();
