// Dialog units: the dialog's sizes and places are given in units of the dialog
// font, a quarter of its average character width across and an eighth of its
// character height down.
#pragma once

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int x; // average character width in pixels
    int y; // character height in pixels
};

// The base units of a font: the average width of the 52 Latin letters, rounded
// to the nearest pixel, and the font's line height.
DialogBaseUnits dialog_base_units(const QFont& font);

// A rectangle given in dialog units (left, top, width, height) in pixels.
QRect dialog_units_to_pixels(const DialogBaseUnits& base, int x, int y, int width, int height);
