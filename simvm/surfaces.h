// Off-screen surfaces and the pixel services: ten slots of screen-sized bitmaps
// that device programs draw on and copy to the screen. Services name their
// target by number: a filled slot 0 … 9 is that surface, anything else the
// screen.
#pragma once

#include "simvm/lcd_link.h"

#include <cstdint>

constexpr int kSurfaceCount = 10;

// A surface keeps the screen's size and depth from when it was made. Its
// drawing context has the defaults of a fresh one, not the console's settings.
struct SurfaceRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    DrawingContext Context;
};

SurfaceRecord* SurfaceCreate();
void SurfaceDestroy(SurfaceRecord* record);
// Destroys every surface and empties the slots, as a machine reset does.
void DestroySurfaces();
// The surface in slot n; nullptr for an empty slot or a number outside 0 … 9.
SurfaceRecord* SurfaceAt(int64_t n);

// Where a drawing with target t goes: the surface's context, or the screen's
// (nullptr when there is no screen). screen tells which.
DrawingContext* TargetContext(int64_t t, bool& screen);

void ServiceSurfaceCreate(uint32_t);   // 17
void ServiceSurfaceDestroy(uint32_t);  // 18
void ServiceSurfaceToScreen(uint32_t); // 21
void ServiceSurfaceCopy(uint32_t);     // 22
void ServiceRectangleCopy(uint32_t);   // 43
void ServiceFillRectangle(uint32_t);   // 23
void ServiceSetPixel(uint32_t);        // 24
void ServiceGetPixel(uint32_t);        // 25
