/*
 * Keeps ten owned surface slots and the services that create, destroy, copy and draw on them. Each
 * drawing service reads its operands from R6/R7 or from a parameter block and turns a target
 * number into a drawing context through TargetContext. An empty or out-of-range slot falls back to
 * the screen. It then draws on that context's bitmap and pushes a frame only when the screen was
 * the one drawn on.
 */
#include "simvm/surfaces.h"

#include "raster/blit.h"
#include "simvm/drawing_limits.h"
#include "simvm/machine.h"
#include "simvm/parameter_block.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace {

std::unique_ptr<SurfaceRecord> g_surfaces[kSurfaceCount];

// Services 22 and 43: a number above 9 names nothing, a negative one or an
// empty slot the screen.
DrawingContext* CopyEnd(int32_t n, bool& screen) {
    // Every negative number is passed on as -1, which names no slot, so the screen is chosen.
    return TargetContext(n < 0 ? -1 : n, screen);
}

void Pushed(bool screen) {
    if (screen) PushFrame();
}

} // namespace

SurfaceRecord* SurfaceCreate() {
    // A screen with no pixels, or one PixelsAllowed rejects, gets no surface before any memory is
    // taken.
    if (Screen.Width <= 0 || Screen.Height <= 0 || !PixelsAllowed(Screen.Width, Screen.Height))
        return nullptr;
    auto record = std::make_unique<SurfaceRecord>();
    record->Width = Screen.Width;
    record->Height = Screen.Height;
    record->BitsPerPixel = Screen.BitsPerPixel;
    // A screen made very large leaves no memory for its surfaces: no surface then.
    try {
        record->Context.Bitmap.resize(Screen.Width, Screen.Height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The unique_ptr frees the record on each early return; only a surface with pixels leaves
    // here, its ownership passing to the caller.
    if (record->Context.Bitmap.empty()) return nullptr;
    return record.release();
}

void SurfaceDestroy(SurfaceRecord* record) {
    delete record;
}

void DestroySurfaces() {
    // release empties each slot before its record is deleted, so no slot is left pointing at freed
    // memory.
    for (auto& slot : g_surfaces)
        SurfaceDestroy(slot.release());
}

SurfaceRecord* SurfaceAt(int64_t n) {
    return n >= 0 && n < kSurfaceCount ? g_surfaces[n].get() : nullptr;
}

DrawingContext* TargetContext(int64_t t, bool& screen) {
    if (SurfaceRecord* surface = SurfaceAt(t)) {
        screen = false;
        return &surface->Context;
    }
    screen = true;
    return Screen.Context;
}

void ServiceSurfaceCreate(uint32_t) {
    // R7 is set to -1 first, so a full table or a failed creation leaves -1. The loop stops at the
    // first empty slot whether or not the surface could be made. With slots 0 and 1 filled, a
    // success gives R7 = 2.
    Machine.R[7] = uint32_t(-1);
    for (int n = 0; n < kSurfaceCount; ++n) {
        if (g_surfaces[n]) continue;
        g_surfaces[n].reset(SurfaceCreate());
        if (g_surfaces[n]) Machine.R[7] = uint32_t(n);
        return;
    }
}

void ServiceSurfaceDestroy(uint32_t) {
    const int32_t n = int32_t(Machine.R[7]);
    if (n >= 0 && n < kSurfaceCount) SurfaceDestroy(g_surfaces[n].release());
}

void ServiceSurfaceToScreen(uint32_t) {
    const int32_t n = int32_t(Machine.R[7]);
    if (n < 0 || n >= kSurfaceCount || !Screen.Bitmap) return;
    bool screen;
    DrawingContext* source = TargetContext(n, screen);
    blit(*Screen.Bitmap, 0, 0, source->Bitmap, {0, 0, Screen.Width, Screen.Height});
    PushFrame();
}

void ServiceSurfaceCopy(uint32_t) {
    const int32_t to = int32_t(Machine.R[6]), from = int32_t(Machine.R[7]);
    // Only numbers above 9 are rejected here; negatives and empty slots become the screen, and a
    // null context (no screen) ends the copy.
    if (to > 9 || from > 9) return;
    bool toScreen, fromScreen;
    DrawingContext* target = CopyEnd(to, toScreen);
    DrawingContext* source = CopyEnd(from, fromScreen);
    if (!target || !source) return;
    blit(target->Bitmap, 0, 0, source->Bitmap, {0, 0, Screen.Width, Screen.Height});
    Pushed(toScreen);
}

void ServiceRectangleCopy(uint32_t) {
    uint32_t b[8];
    if (!ReadParameterBlock(b)) return;
    const int32_t from = int32_t(b[0]), to = int32_t(b[1]);
    if (to > 9 || from > 9) return;
    bool toScreen, fromScreen;
    DrawingContext* target = CopyEnd(to, toScreen);
    DrawingContext* source = CopyEnd(from, fromScreen);
    if (!target || !source) return;
    // Source row and column come through Low16, the sizes as full signed words; the rectangle is
    // left, top, right, bottom, each end clamped into int range, so sx 10 with width 5 gives right
    // 15.
    const int64_t sy = Low16(b[2]), sx = Low16(b[3]);
    const int64_t height = int32_t(b[4]), width = int32_t(b[5]);
    // A negative size copies nothing; a huge one is cut by the buffers.
    auto end = [](int64_t start, int64_t size) {
        return int(std::clamp<int64_t>(start + size, INT32_MIN, INT32_MAX));
    };
    // The destination column is b[7] and the row b[6].
    blit(target->Bitmap, Low16(b[7]), Low16(b[6]), source->Bitmap,
         {int(sx), int(sy), end(sx, width), end(sy, height)});
    Pushed(toScreen);
}

void ServiceFillRectangle(uint32_t) {
    uint32_t b[6];
    if (!ReadParameterBlock(b)) return;
    bool screen;
    DrawingContext* target = TargetContext(int32_t(b[5]), screen);
    if (!target) return;
    const int x = Low16(b[4]), y = Low16(b[3]);
    // The last column and row wrap at 16 bits as the first ones do.
    const int right = Low16(uint32_t(x) + b[2] - 1), bottom = Low16(uint32_t(y) + b[1] - 1);
    target->Bitmap.fill({x, y, right + 1, bottom + 1}, pixel_of(b[0]));
    Pushed(screen);
}

void ServiceSetPixel(uint32_t) {
    uint32_t b[4];
    if (!ReadParameterBlock(b)) return;
    bool screen;
    DrawingContext* target = TargetContext(int32_t(b[3]), screen);
    if (!target) return;
    target->Bitmap.set(Low16(b[2]), Low16(b[1]), pixel_of(b[0]));
    Pushed(screen);
}

void ServiceGetPixel(uint32_t) {
    uint32_t b[3];
    if (!ReadParameterBlock(b)) return;
    bool screen;
    DrawingContext* target = TargetContext(int32_t(b[2]), screen);
    const int x = Low16(b[1]), y = Low16(b[0]);
    // A missing context or a point outside the bitmap gives 0xFFFFFFFF in R7 in place of a colour.
    Machine.R[7] =
        target && target->Bitmap.contains(x, y) ? colour_of(target->Bitmap.get(x, y)) : 0xFFFFFFFFu;
}
