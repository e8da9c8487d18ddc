// What a peer sends a window, as any bytes: decoded message after message the
// way a window takes a peer's input, until a message is refused or the bytes
// end half-way through one. A message taken must be exactly its own bytes
// again when encoded, and no larger than a header and the data limit.
#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/window_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        const WindowFrame frame = decode_window_frame(data + at, size - at);
        if (frame.status != WindowFrame::complete) break;
        if (frame.size > size - at || frame.size > kWindowHeaderSize + kWindowDataLimit) abort();
        const std::vector<uint8_t> again = encode_window_frame(frame.send, frame.message);
        if (again.size() != frame.size || !std::equal(again.begin(), again.end(), data + at))
            abort();
        at += frame.size;
    }
    return 0;
}
