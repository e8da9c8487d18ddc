// One window-bus message as bytes between processes: a 24-byte header of six
// little-endian 32-bit words (the magic "QWB1", the kind: 0 post, 1 send, then
// message, wparam, lparam and the length of the data) followed by the data. The
// decoder takes a peer's bytes as they come and never trusts them: it reads
// only what is there and refuses a header it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest block of bytes a message may carry.
constexpr uint32_t kWindowDataLimit = 65536;
constexpr size_t kWindowHeaderSize = 24;
constexpr uint32_t kWindowFrameMagic = 0x31425751; // "QWB1"

struct WindowMessage {
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
    std::vector<uint8_t> data;
};

struct WindowFrame {
    // complete: the bytes begin with a whole message of `size` bytes;
    // partial: they begin with a message not all there yet (or too few bytes
    // to tell); refused: their header is not one of ours, or announces too much.
    enum Status { complete, partial, refused } status = partial;
    bool send = false; // the sender waits for the handler's result
    size_t size = 0;
    WindowMessage message;
};

// The first message of the bytes.
WindowFrame decode_window_frame(const uint8_t* bytes, size_t size);
// The bytes of one message; empty when its data is over the limit.
std::vector<uint8_t> encode_window_frame(bool send, const WindowMessage& message);
