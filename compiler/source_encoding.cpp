#include "compiler/source_encoding.h"

#include <cstdint>

#include "platform/gb2312.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The length of the UTF-8 character at the start of text, 0 when it is not
// one: overlong forms, surrogates and code points above U+10FFFF are refused.
size_t utf8_length(std::string_view text) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// The line of the byte at offset, as the compiler numbers them.
int line_at(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
        } else if (text[i] == '\r') {
            ++line;
            ++i; // the character after a CR is its LF, whatever it is
        }
    }
    return line;
}

} // namespace

SourceEncoding source_encoding(std::string_view bytes) {
    if (bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) return SourceEncoding::utf8;
    bool multi_byte = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = utf8_length(bytes.substr(at));
        if (length == 0) return SourceEncoding::gb2312;
        multi_byte |= length > 1;
        at += length;
    }
    if (!multi_byte) return SourceEncoding::gb2312;
    std::string ignored;
    return gb2312_to_utf8(bytes, ignored) ? SourceEncoding::gb2312 : SourceEncoding::utf8;
}

bool utf8_source_to_gb2312(std::string_view utf8, std::string& gb2312, SourceProblem& problem) {
    if (utf8.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
        utf8.remove_prefix(BYTE_ORDER_MARK.size());
    gb2312.clear();
    if (utf8_to_gb2312(utf8, gb2312)) return true;
    // Again one character at a time, to find the first at fault.
    gb2312.clear();
    for (size_t at = 0; at < utf8.size();) {
        size_t length = utf8_length(utf8.substr(at));
        std::string converted;
        if (length == 0 || !utf8_to_gb2312(utf8.substr(at, length), converted)) {
            problem.line = line_at(utf8, at);
            problem.character = length == 0 ? std::string() : std::string(utf8.substr(at, length));
            gb2312.clear();
            return false;
        }
        gb2312 += converted;
        at += length;
    }
    return true;
}

std::string source_problem_text(const SourceProblem& problem) {
    std::string text = problem.character.empty() ? std::string("不是有效的UTF-8文本")
                                                 : "字符“" + problem.character + "”没有GB2312编码";
    if (problem.line == 0) return text;
    return "第" + std::to_string(problem.line) + "行:" + text;
}
