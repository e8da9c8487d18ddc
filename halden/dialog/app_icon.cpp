/*
 * Paints the program icon with QPainter in a 64 × 64 unit space that is scaled to the requested
 * side, so every size comes from one drawing. draw_app_icon renders one square image. app_icon
 * calls it once for each standard size and collects the pixmaps in a QIcon, which picks the
 * nearest size for each use.
 */
#include "halden/dialog/app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The LCD's dots, in an 11 x 7 grid: a little "Q" beside a blinking cursor.
const char* const g_lcdDots[] = {
    ".###.......", "#...#......", "#...#......", "#...#......",
    "#.#.#......", "#..#...###.", ".##.#......",
};
} // namespace

QImage draw_app_icon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners outside the rounded body must be cleared
    // to stay see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64 x 64 grid.
    painter.scale(side / 64.0, side / 64.0);

    // Body.
    QPainterPath body;
    // Spans x 10..54 and y 2..62 in grid units; at side 48 the scale is 0.75, so the body is 33 ×
    // 45 pixels.
    body.addRoundedRect(QRectF(10, 2, 44, 60), 7, 7);
    painter.fillPath(body, QColor(0x2C, 0x3E, 0x66));
    painter.setPen(QPen(QColor(0x16, 0x20, 0x38), 1.5));
    painter.drawPath(body);

    // LCD in the emulated screen's colours.
    QRectF lcd(15, 8, 34, 24);
    // With no pen, the LCD and its dots are plain fills without the body's outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xA7, 0xA7, 0x54));
    painter.drawRoundedRect(lcd, 2, 2);
    painter.setBrush(QColor(0x00, 0x00, 0x0F));
    // With a 2.6-unit pitch, 11 columns take 28.6 units; after the 2.7 inset they end at 31.3 of
    // the LCD's 34. The 7 rows take 18.2, ending at 21.1 of 24.
    const double dot = 2.6;
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 11; ++column)
            if (g_lcdDots[row][column] == '#')
                painter.drawRect(
                    QRectF(lcd.left() + 2.7 + column * dot, lcd.top() + 2.9 + row * dot, dot, dot));

    // Keypad: three rows of four keys.
    painter.setBrush(QColor(0xE8, 0xEC, 0xF4));
    // Keys start at x 16, 24.5, 33 and 41.5, and at y 37, 44.5 and 52. The last one ends at (47.5,
    // 57), inside the body.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawRoundedRect(QRectF(16 + column * 8.5, 37 + row * 7.5, 6, 5), 1.5, 1.5);
    // Ends painting so the painter lets go of the image before it is returned.
    painter.end();
    return image;
}

QIcon app_icon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(draw_app_icon(side)));
    return icon;
}
