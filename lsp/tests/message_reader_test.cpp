#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Everything the reader gives for the bytes, fed in pieces of the size given:
// "M:body" for a message, "E" for an error.
std::vector<std::string> read_all(const std::string& bytes, size_t piece) {
    MessageReader reader;
    std::vector<std::string> got;
    std::string body, error;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        for (;;) {
            MessageReader::Status s = reader.next(body, error);
            if (s == MessageReader::Status::need_more) break;
            got.push_back(s == MessageReader::Status::message ? "M:" + body : "E");
        }
    }
    return got;
}
} // namespace

TEST(MessageReader, Framing) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"one", "Content-Length: 2\r\n\r\n{}", {"M:{}"}},
        {"two with other fields and LF only",
         "Content-Type: x\nContent-Length: 3\n\n[1]content-length:1\r\n\r\n7",
         {"M:[1]", "M:7"}},
        {"stray line ends between", "\r\n\r\nContent-Length: 1\r\n\r\n5", {"M:5"}},
        {"missing length, then a good one", "X: 1\r\n\r\nContent-Length: 1\r\n\r\n5", {"E", "M:5"}},
        {"length not a number",
         "Content-Length: -4\r\n\r\nContent-Length: 1\r\n\r\n5",
         {"E", "M:5"}},
        {"length too long a number", "Content-Length: 99999999999999999999\r\n\r\n", {"E"}},
        {"no colon", "garbage\r\n\r\nContent-Length: 1\r\n\r\n5", {"E", "M:5"}},
        {"unfinished body", "Content-Length: 10\r\n\r\nabc", {}},
        {"empty body", "Content-Length: 0\r\n\r\n", {"M:"}},
    };
    for (const Case& c : cases)
        for (size_t piece : {size_t(1), size_t(3), c.bytes.size()})
            EXPECT_EQ(read_all(c.bytes, piece), c.expected) << c.name << ", pieces of " << piece;
}

TEST(MessageReader, BoundsWhatItHolds) {
    // A body past the limit is refused at once and dropped as it comes, and
    // the message behind it is read.
    MessageReader reader;
    std::string body, error;
    const size_t big = MessageReader::MAX_CONTENT + 10;
    reader.feed("Content-Length: " + std::to_string(big) + "\r\n\r\n");
    EXPECT_EQ(reader.next(body, error), MessageReader::Status::error);
    EXPECT_FALSE(error.empty());
    std::string chunk(1 << 20, 'x');
    for (size_t left = big; left > 0;) {
        size_t n = std::min(left, chunk.size());
        reader.feed(std::string_view(chunk).substr(0, n));
        left -= n;
        EXPECT_EQ(reader.next(body, error), MessageReader::Status::need_more);
    }
    reader.feed("Content-Length: 2\r\n\r\nok");
    EXPECT_EQ(reader.next(body, error), MessageReader::Status::message);
    EXPECT_EQ(body, "ok");
    EXPECT_FALSE(reader.mid_message());

    // A header line without end is refused once it passes its limit.
    MessageReader endless;
    endless.feed(std::string(MessageReader::MAX_HEADER_LINE + 1, 'h'));
    EXPECT_EQ(endless.next(body, error), MessageReader::Status::error);
    // So is a header of too many lines.
    MessageReader many;
    std::string lines;
    for (int i = 0; i <= MessageReader::MAX_HEADER_LINES; ++i)
        lines += "A: b\r\n";
    many.feed(lines);
    EXPECT_EQ(many.next(body, error), MessageReader::Status::error);
}

TEST(MessageReader, FramesWhatItReads) {
    EXPECT_EQ(read_all(frame_message("{\"a\":\"中\"}"), 2),
              std::vector<std::string>{"M:{\"a\":\"中\"}"});
}
