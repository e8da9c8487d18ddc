/*
 * Paints the simulator's icon at any square size over a transparent background. Everything is
 * drawn on a 64 x 64 grid that the painter scales to side.
 */
#include "companions/lcd/lcd_icon.h"

#include <QPainter>

QImage draw_lcd_icon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 32 every coordinate is halved, so the 40 x 58 body becomes 20 x 29.
    painter.scale(side / 64.0, side / 64.0);
    // The body.
    painter.setPen(QPen(QColor(0x30, 0x34, 0x3c), 2));
    painter.setBrush(QColor(0x5a, 0x62, 0x70));
    painter.drawRoundedRect(QRectF(12, 3, 40, 58), 6, 6);
    // The LCD, grey-green with a few lines of text.
    painter.setPen(QPen(QColor(0x20, 0x24, 0x20), 1.5));
    painter.setBrush(QColor(0xb8, 0xc8, 0xa0));
    painter.drawRect(QRectF(17, 9, 30, 22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x28, 0x30, 0x28));
    // Three bars of text, 6 units apart; the last bar is half as long.
    for (int row = 0; row < 3; ++row)
        painter.drawRect(QRectF(20, 13 + row * 6, row == 2 ? 12 : 24, 3));
    // The keypad.
    painter.setBrush(QColor(0xe0, 0xe4, 0xea));
    // A 4 x 3 grid of keys, with columns 8 units apart and rows 7 units apart.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawRoundedRect(QRectF(17 + column * 8, 36 + row * 7, 6, 5), 1.5, 1.5);
    return image;
}
