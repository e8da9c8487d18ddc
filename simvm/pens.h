// The eleven pens: pens 0 … 9 draw on the surface of their number (the screen
// when that slot is empty), pen 10 on the screen; any other number is pen 10.
#pragma once

#include "raster/pixel_buffer.h"

#include <cstdint>

constexpr int kPenCount = 11;
constexpr int kScreenPen = 10;

struct PenRecord {
    uint16_t Style; // 1 dashed; services 69 take it as a pen style number
    uint16_t Spare1;
    ColourRef Colour;
    uint16_t Spare2;
    int16_t X;
    int16_t Y;
};
extern PenRecord Pens[kPenCount];

// All pens solid, black, at (0, 0), as a program starts.
void ResetPens();
int PenNumber(int64_t n);

void ServiceSetPen(uint32_t);       // 64
void ServicePenValue(uint32_t);     // 65
void ServiceMovePen(uint32_t);      // 66
void ServicePenLine(uint32_t);      // 67
void ServicePenRectangle(uint32_t); // 68
void ServicePenCircle(uint32_t);    // 69
