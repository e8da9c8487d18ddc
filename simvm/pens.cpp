#include "simvm/pens.h"

#include "raster/line.h"
#include "raster/shapes.h"
#include "simvm/machine.h"
#include "simvm/parameter_block.h"
#include "simvm/surfaces.h"

#include <utility>

PenRecord Pens[kPenCount];

namespace {

// A pen's own target; nullptr when there is no screen to draw on.
DrawingContext* PenTarget(int pen, bool& screen) {
    return TargetContext(pen == kScreenPen ? -1 : pen, screen);
}

// Lines and rectangles know two styles: dashed, and solid for every other value.
Pen DashedOrSolid(const PenRecord& pen) {
    return Pen{pen.Style == 1 ? PenStyle::dash : PenStyle::solid, 1, pixel_of(pen.Colour)};
}

// The gaps of a dashed pen show the context's background when it is opaque.
PenBackground BackgroundOf(const DrawingContext& context) {
    return PenBackground{context.Colours.mode == BackgroundMode::Opaque,
                         pixel_of(context.Colours.background)};
}

} // namespace

void ResetPens() {
    for (PenRecord& pen : Pens)
        pen = PenRecord{};
}

int PenNumber(int64_t n) {
    return n < 0 || n > kScreenPen ? kScreenPen : int(n);
}

void ServiceSetPen(uint32_t) {
    uint32_t b[4];
    if (!ReadParameterBlock(b)) return;
    PenRecord& pen = Pens[PenNumber(Low16(b[3]))];
    pen.Colour = b[0];
    pen.Spare1 = uint16_t(b[1]);
    pen.Style = uint16_t(b[2]);
}

void ServicePenValue(uint32_t) {
    Pens[PenNumber(int32_t(Machine.R[6]))].Spare2 = uint16_t(Machine.R[7]);
}

void ServiceMovePen(uint32_t) {
    PenRecord& pen = Pens[PenNumber(int32_t(Machine.R[5]))];
    pen.X = int16_t(Machine.R[6]);
    pen.Y = int16_t(Machine.R[7]);
}

void ServicePenLine(uint32_t) {
    const int number = PenNumber(int32_t(Machine.R[5]));
    PenRecord& pen = Pens[number];
    const int16_t x = int16_t(Machine.R[6]), y = int16_t(Machine.R[7]);
    bool screen;
    if (DrawingContext* target = PenTarget(number, screen)) {
        // Each line starts its dash pattern afresh, as a separate drawing does.
        draw_line(target->Bitmap, pen.X, pen.Y, x, y, DashedOrSolid(pen), BackgroundOf(*target));
        if (screen) PushFrame();
    }
    pen.X = x;
    pen.Y = y;
}

void ServicePenRectangle(uint32_t) {
    uint32_t b[5];
    if (!ReadParameterBlock(b)) return;
    const int number = PenNumber(Low16(b[4]));
    bool screen;
    DrawingContext* target = PenTarget(number, screen);
    if (!target) return;
    int left = Low16(b[3]), top = Low16(b[2]), right = Low16(b[1]), bottom = Low16(b[0]);
    // Corners given the other way round outline the same rectangle.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    draw_rectangle(target->Bitmap, {left, top, right + 1, bottom + 1}, DashedOrSolid(Pens[number]),
                   Brush{}, BackgroundOf(*target));
    if (screen) PushFrame();
}

void ServicePenCircle(uint32_t) {
    uint32_t b[4];
    if (!ReadParameterBlock(b)) return;
    const int number = PenNumber(Low16(b[3]));
    bool screen;
    DrawingContext* target = PenTarget(number, screen);
    if (!target) return;
    // The radius is a full 32-bit value: the box is worked out in 64 bits and a
    // box too large for the raster draws nothing. A negative radius gives the
    // same box turned round.
    int64_t r = int32_t(b[0]);
    if (r < 0) r = -r;
    if (2 * r <= max_ellipse_side) {
        const int64_t cx = Low16(b[2]), cy = Low16(b[1]);
        const PenRecord& record = Pens[number];
        const Pen pen{pen_style_from_number(record.Style), 1, pixel_of(record.Colour)};
        draw_ellipse(target->Bitmap, {int(cx - r), int(cy - r), int(cx + r), int(cy + r)}, pen,
                     Brush{}, BackgroundOf(*target));
    }
    if (screen) PushFrame();
}
