/*
 * Checks decode_window_frame against whole, cut-short and refused input, and checks that frames
 * made by encode_window_frame decode back one after the other. The helper header builds a zeroed
 * header with magic, kind and length written little-endian at offsets 0, 4 and 20. Each table case
 * then compares the decoded status with the bytes consumed, and every partial or refused case
 * expects a size of 0.
 */
#include <gtest/gtest.h>

#include "platform/window_frame.h"

namespace {

std::vector<uint8_t> header(uint32_t magic, uint32_t kind, uint32_t length) {
    std::vector<uint8_t> bytes(kWindowHeaderSize, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[size_t(i)] = uint8_t(magic >> (8 * i));
        bytes[size_t(4 + i)] = uint8_t(kind >> (8 * i));
        // Bytes 8 to 19 stay zero; a length of 5 puts 05 00 00 00 at offsets 20 to 23.
        bytes[size_t(20 + i)] = uint8_t(length >> (8 * i));
    }
    return bytes;
}

TEST(WindowFrameTest, MessagesComeWholeOrWaitOrAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        WindowFrame::Status status;
        size_t size;
    };
    std::vector<uint8_t> at_limit = header(kWindowFrameMagic, 0, kWindowDataLimit);
    // Pads the data with 7s so the buffer is exactly the header plus kWindowDataLimit bytes, the
    // largest message expected to decode complete.
    at_limit.resize(kWindowHeaderSize + kWindowDataLimit, 7);
    std::vector<uint8_t> short_of_limit = at_limit;
    // Without its last byte the declared length is unmet, so the decoder must wait rather than
    // refuse.
    short_of_limit.pop_back();
    const Case cases[] = {
        {"nothing", {}, WindowFrame::partial, 0},
        {"a header cut short, even of garbage", {'x', 'y', 'z'}, WindowFrame::partial, 0},
        {"a post with no data", header(kWindowFrameMagic, 0, 0), WindowFrame::complete, 24},
        {"data at the limit", at_limit, WindowFrame::complete, 24 + kWindowDataLimit},
        {"data one byte short", short_of_limit, WindowFrame::partial, 0},
        {"data over the limit, refused before it arrives",
         header(kWindowFrameMagic, 1, kWindowDataLimit + 1), WindowFrame::refused, 0},
        {"a length that wraps", header(kWindowFrameMagic, 1, 0xFFFFFFFF), WindowFrame::refused, 0},
        {"an unknown kind", header(kWindowFrameMagic, 2, 0), WindowFrame::refused, 0},
        {"a foreign magic", header(0x31425752, 0, 0), WindowFrame::refused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFrame frame = decode_window_frame(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(frame.status, c.status);
        EXPECT_EQ(frame.size, c.size);
    }
}

TEST(WindowFrameTest, EncodedMessagesDecodeAsTheyWereOneAfterTheOther) {
    // An lparam of 0xFFFFFFFF checks that all 32 bits survive the round trip.
    const WindowMessage first{1126, 7, 0xFFFFFFFF, {}};
    const WindowMessage second{74, 1, 2, {'a', 0, 'b'}};
    std::vector<uint8_t> bytes = encode_window_frame(true, first);
    const std::vector<uint8_t> more = encode_window_frame(false, second);
    bytes.insert(bytes.end(), more.begin(), more.end());

    const WindowFrame a = decode_window_frame(bytes.data(), bytes.size());
    ASSERT_EQ(a.status, WindowFrame::complete);
    EXPECT_TRUE(a.send);
    EXPECT_EQ(a.message.message, 1126u);
    EXPECT_EQ(a.message.lparam, 0xFFFFFFFFu);
    // Decoding resumes a.size bytes in, where the first frame ended.
    const WindowFrame b = decode_window_frame(bytes.data() + a.size, bytes.size() - a.size);
    ASSERT_EQ(b.status, WindowFrame::complete);
    EXPECT_FALSE(b.send);
    EXPECT_EQ(b.message.wparam, 1u);
    EXPECT_EQ(b.message.data, second.data);
    // The two sizes cover the buffer exactly, so neither frame took bytes of the other.
    EXPECT_EQ(a.size + b.size, bytes.size());

    // Data one byte over the limit cannot be encoded at all, and the result is an empty vector.
    EXPECT_TRUE(
        encode_window_frame(false, {1, 0, 0, std::vector<uint8_t>(kWindowDataLimit + 1)}).empty());
}

} // namespace
