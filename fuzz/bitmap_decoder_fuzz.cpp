// Feeds arbitrary bytes to the bitmap decoder: it must decode or refuse, and a
// decoded picture must hold exactly width x height pixels.
#include <cstdlib>
#include <string>

#include "image/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedBitmap out;
    std::string reason;
    bool ok = decode_bitmap(data, size, out, reason);
    if (ok && out.pixels.size() != size_t(out.width) * size_t(out.height)) std::abort();
    if (!ok && reason.empty()) std::abort();
    return 0;
}
