#include "simvm/drawing_limits.h"

#include "simvm/lcd_link.h"
#include "simvm/pictures.h"
#include "simvm/surfaces.h"

#include <algorithm>

// Counted afresh each time from the tables themselves, so that no path that
// makes or frees a buffer can leave a running total wrong.
int64_t PixelsHeld() {
    int64_t held = 0;
    if (Screen.Bitmap) held += int64_t(Screen.Bitmap->width()) * Screen.Bitmap->height();
    for (int n = 0; n < kSurfaceCount; ++n)
        if (const SurfaceRecord* surface = SurfaceAt(n))
            held += int64_t(surface->Context.Bitmap.width()) * surface->Context.Bitmap.height();
    for (int32_t i = 0; i < Pictures.Count; ++i) {
        const PictureRecord& picture = Pictures.Records[i];
        if (!picture.Bitmap) continue;
        const int64_t pixels = int64_t(picture.Bitmap->width()) * picture.Bitmap->height();
        held += picture.Mask ? 2 * pixels : pixels;
    }
    return held;
}

bool PixelsAllowed(int64_t width, int64_t height, int count, int64_t replacing) {
    if (width > kLargestSide || height > kLargestSide) return false;
    const int64_t wanted = std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) * count;
    return PixelsHeld() - replacing + wanted <= kPixelBudget;
}
