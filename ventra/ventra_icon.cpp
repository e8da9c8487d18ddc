/*
 * Paints the program's icon with QPainter into a square image of any side, and gathers several
 * such images into one QIcon. Every shape sits on a fixed 64 by 64 grid that is scaled to the
 * requested side, so each size shows the same picture: a page with text rows beside a rounded
 * device with a screen, a triangle and three keys.
 */
#include "ventra/ventra_icon.h"

#include <QPainter>
#include <QPainterPath>

QImage draw_ventra_icon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64 x 64 grid.
    painter.scale(side / 64.0, side / 64.0);

    // The source page with its lines of text.
    QPainterPath page;
    page.moveTo(6, 4);
    page.lineTo(30, 4);
    page.lineTo(38, 12);
    page.lineTo(38, 50);
    page.lineTo(6, 50);
    page.closeSubpath();
    painter.fillPath(page, QColor(0xF4, 0xF6, 0xFA));
    painter.setPen(QPen(QColor(0x40, 0x4A, 0x5E), 1.5));
    painter.drawPath(page);
    painter.setPen(QPen(QColor(0x2C, 0x3E, 0x66), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Five rows 6.5 units apart, from y 16 to y 42; odd rows stop at x 26 and even ones at x 32.
    for (int line = 0; line < 5; ++line)
        painter.drawLine(QPointF(12, 16 + line * 6.5),
                         QPointF(line % 2 ? 26 : 32, 16 + line * 6.5));

    // The device, with a "run" triangle on its screen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2C, 0x3E, 0x66));
    painter.drawRoundedRect(QRectF(32, 24, 28, 38), 5, 5);
    painter.setBrush(QColor(0xA7, 0xA7, 0x54));
    painter.drawRoundedRect(QRectF(36, 29, 20, 16), 1.5, 1.5);
    QPainterPath run;
    run.moveTo(43, 32);
    run.lineTo(51, 37);
    run.lineTo(43, 42);
    run.closeSubpath();
    painter.fillPath(run, QColor(0x00, 0x00, 0x0F));
    painter.setBrush(QColor(0xE8, 0xEC, 0xF4));
    for (int key = 0; key < 3; ++key)
        painter.drawRoundedRect(QRectF(36.5 + key * 7, 50, 5, 4), 1, 1);
    painter.end();
    return image;
}

QIcon ventra_icon() {
    QIcon icon;
    // Each size is painted afresh at its own side, so small sizes keep crisp edges.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(draw_ventra_icon(side)));
    return icon;
}
