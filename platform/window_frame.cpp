/*
 * Converts window-bus messages to and from their wire bytes. encode_window_frame writes the
 * 24-byte header and then the data. decode_window_frame reads the first message in a peer's bytes
 * and reports it as partial until every byte of it has arrived.
 */
#include "platform/window_frame.h"

#include <cstring>

#include "platform/byte_order.h"

namespace {
// Values of the kind word; the decoder refuses any kind above kKindSend.
constexpr uint32_t kKindPost = 0;
constexpr uint32_t kKindSend = 1;
} // namespace

WindowFrame decode_window_frame(const uint8_t* bytes, size_t size) {
    WindowFrame frame;
    if (size < kWindowHeaderSize) return frame;
    // A bad header is refused at once, before its data can arrive.
    const uint32_t kind = get_le32(bytes + 4);
    const uint32_t length = get_le32(bytes + 20);
    if (get_le32(bytes) != kWindowFrameMagic || kind > kKindSend || length > kWindowDataLimit) {
        frame.status = WindowFrame::refused;
        return frame;
    }
    if (size - kWindowHeaderSize < length) return frame;
    frame.status = WindowFrame::complete;
    frame.send = kind == kKindSend;
    // Tells the caller how many bytes to drop before decoding the next frame.
    frame.size = kWindowHeaderSize + length;
    frame.message.message = get_le32(bytes + 8);
    frame.message.wparam = get_le32(bytes + 12);
    frame.message.lparam = get_le32(bytes + 16);
    frame.message.data.assign(bytes + kWindowHeaderSize, bytes + frame.size);
    return frame;
}

std::vector<uint8_t> encode_window_frame(bool send, const WindowMessage& message) {
    // Empty means failure, since every real frame has at least 24 bytes.
    if (message.data.size() > kWindowDataLimit) return {};
    std::vector<uint8_t> bytes(kWindowHeaderSize + message.data.size());
    put_le32(bytes.data(), kWindowFrameMagic);
    put_le32(bytes.data() + 4, send ? kKindSend : kKindPost);
    put_le32(bytes.data() + 8, message.message);
    put_le32(bytes.data() + 12, message.wparam);
    put_le32(bytes.data() + 16, message.lparam);
    put_le32(bytes.data() + 20, uint32_t(message.data.size()));
    // Skipped for empty data, whose data() may be null.
    if (!message.data.empty())
        std::memcpy(bytes.data() + kWindowHeaderSize, message.data.data(), message.data.size());
    return bytes;
}
