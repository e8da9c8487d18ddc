// The framing of the Language Server Protocol: each message is a header block
// ("Content-Length: N", other fields, a blank line) and N bytes of JSON. The
// reader takes bytes as they come and gives whole message bodies; it never holds
// more than one bounded message, and a broken frame is an error, after which
// reading goes on at the next header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class MessageReader {
public:
    static constexpr size_t MAX_CONTENT = size_t(64) << 20; // bytes of one message body
    static constexpr size_t MAX_HEADER_LINE = 8192;
    static constexpr int MAX_HEADER_LINES = 32;

    enum class Status { message, error, need_more };

    void feed(std::string_view bytes);
    // The next whole message body, or an error with its reason (Chinese), or
    // need_more when the bytes fed so far end inside a message.
    Status next(std::string& body, std::string& error);
    // Bytes of an unfinished message are waiting: the peer closing now closes
    // in the middle of a message.
    bool mid_message() const;

private:
    void compact();

    std::string m_buffer;
    size_t m_at = 0;   // first unread byte of m_buffer
    size_t m_skip = 0; // bytes of a refused body still to be dropped
    bool m_skipping = false;
};

// A body with its header, ready to be written.
std::string frame_message(std::string_view body);
