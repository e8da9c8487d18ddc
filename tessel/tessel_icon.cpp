/*
 * Paints the icon at any size in a 64-by-64 unit space that is scaled to the requested side.
 * tessel_icon collects seven such sizes into one QIcon, so each use can pick a drawn size instead
 * of a scaled bitmap.
 */
#include "tessel/tessel_icon.h"

#include <QPainter>

QImage draw_tessel_icon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // For a side of 16 the scale is 0.25, so a 25-unit tile becomes 6.25 pixels.
    painter.scale(side / 64.0, side / 64.0);
    // Four tiles: two in colour, two in the device's grey levels.
    const QColor tiles[4] = {QColor(0xE0, 0x60, 0x40), QColor(0x40, 0x40, 0x40),
                             QColor(0x80, 0x80, 0x80), QColor(0x40, 0x90, 0xD0)};
    for (int k = 0; k < 4; ++k) {
        // k % 2 picks the column and k / 2 the row. The tiles start at 6 and 33, with a 2-unit
        // seam between them and a 6-unit margin on every side.
        QRectF tile(6 + (k % 2) * 27, 6 + (k / 2) * 27, 25, 25);
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
        painter.setBrush(tiles[k]);
        painter.drawRoundedRect(tile, 3, 3);
    }
    // A sun over the tile seams.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF8, 0xD0, 0x30));
    // Centred on the point where all four tiles meet.
    painter.drawEllipse(QPointF(32, 32), 9, 9);
    painter.end();
    return image;
}

QIcon tessel_icon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(draw_tessel_icon(side)));
    return icon;
}
