/*
 * Cuts a byte stream into Content-Length framed bodies and frames outgoing ones. feed appends to
 * one buffer after dropping what remains of a refused body. next parses the header block from m_at
 * and does one of three things: copies out a body, reports an error after moving m_at past the bad
 * part, or asks for more bytes with m_at left in place. compact runs first in each next and erases
 * consumed bytes; while m_skip is nonzero, next only answers need_more.
 */
#include "lsp/message_reader.h"

#include <cctype>

namespace {
// Header names match ignoring ASCII case; the uint8_t cast keeps bytes above 0x7F from reaching
// tolower as negative values.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// Trailing carriage returns are stripped too, so header lines may end in CRLF or in LF alone.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
} // namespace

// With m_skip 10, feeding 4 bytes drops all of them and leaves 6; feeding 15 more then drops 6 and
// buffers 9.
void MessageReader::feed(std::string_view bytes) {
    if (m_skip) {
        size_t dropped = bytes.size() < m_skip ? bytes.size() : m_skip;
        m_skip -= dropped;
        bytes.remove_prefix(dropped);
    }
    m_buffer.append(bytes);
}

void MessageReader::compact() {
    // Consumed bytes are erased when nothing unread is left, or when more than 1 MiB of them lie
    // in front, which keeps erasures rare.
    if (m_at > 0 && (m_at >= m_buffer.size() || m_at > (size_t(1) << 20))) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
}

bool MessageReader::mid_message() const {
    return m_skip > 0 || m_at < m_buffer.size();
}

MessageReader::Status MessageReader::next(std::string& body, std::string& error) {
    compact();
    if (m_skip) return Status::need_more;
    // The header block: lines up to the blank one. It is read again from its
    // start until the whole body has come.
    size_t at = m_at;
    long long length = -1;
    bool bad_length = false;
    for (int lines = 0;;) {
        size_t end = m_buffer.find('\n', at);
        if (end == std::string::npos) {
            if (m_buffer.size() - at > MAX_HEADER_LINE) {
                // A line without end: drop what is here and look for the next header.
                m_at = m_buffer.size();
                error = "消息头的一行太长";
                return Status::error;
            }
            return Status::need_more;
        }
        std::string_view line(m_buffer.data() + at, end - at);
        at = end + 1;
        if (line.size() > MAX_HEADER_LINE || lines >= MAX_HEADER_LINES) {
            m_at = at;
            error = "消息头太长";
            return Status::error;
        }
        line = trim(line);
        if (line.empty()) {
            if (lines == 0) { // stray line ends between messages
                m_at = at;
                continue;
            }
            break;
        }
        ++lines;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            m_at = at;
            error = "消息头的一行不是“名字: 值”";
            return Status::error;
        }
        // A later Content-Length line replaces an earlier one's value and verdict. The 18-digit
        // cap keeps n within long long, so "-4" and a 20-digit value are both refused.
        if (same_name(trim(line.substr(0, colon)), "Content-Length")) {
            std::string_view value = trim(line.substr(colon + 1));
            long long n = 0;
            bad_length = value.empty() || value.size() > 18;
            for (char c : value) {
                if (c < '0' || c > '9') {
                    bad_length = true;
                    break;
                }
                n = n * 10 + (c - '0');
            }
            length = bad_length ? -1 : n;
        }
    }
    if (length < 0) {
        m_at = at;
        error = bad_length ? "Content-Length 不是数字" : "消息头缺少 Content-Length";
        return Status::error;
    }
    // Example: with only the header of a 64 MiB + 10 byte body buffered, here is 0, m_at stays at
    // the body start and m_skip takes the whole length.
    if (size_t(length) > MAX_CONTENT) {
        // Dropped as it comes, never held.
        size_t here = m_buffer.size() - at;
        size_t take = here < size_t(length) ? here : size_t(length);
        m_at = at + take;
        m_skip = size_t(length) - take;
        error = "消息太大（超过 64 MiB）";
        return Status::error;
    }
    if (m_buffer.size() - at < size_t(length)) return Status::need_more;
    body.assign(m_buffer, at, size_t(length));
    m_at = at + size_t(length);
    return Status::message;
}

std::string frame_message(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}
