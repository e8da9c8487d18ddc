/*
 * Converts dialog units to pixels from a font's measured character width and height. A horizontal
 * unit is a quarter of the width base and a vertical unit an eighth of the height base.
 */
#include "gui/dialog_units.h"

#include <QFontMetrics>

namespace {
// Rounds to the nearest pixel, as a multiply-then-divide of the units would.
int scale(int units, int base, int divisor) {
    return (units * base + divisor / 2) / divisor;
}
} // namespace

DialogBaseUnits dialog_base_units(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters measure twice the average width per 26, and (n+1)/2 rounds that average: 364
    // px gives 364/26 = 14, then (14+1)/2 = 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect dialog_units_to_pixels(const DialogBaseUnits& base, int x, int y, int width, int height) {
    // With an x base of 7, x = 10 gives (70 + 2) / 4 = 18 pixels.
    return QRect(scale(x, base.x, 4), scale(y, base.y, 8), scale(width, base.x, 4),
                 scale(height, base.y, 8));
}
