// Tessel's icon, drawn in code: a picture cut into four tiles.
#pragma once

#include <QIcon>
#include <QImage>

QImage draw_tessel_icon(int side);
QIcon tessel_icon();
