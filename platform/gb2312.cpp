/*
 * Converts text between GB2312 and UTF-8 with iconv. All three entry points go through convert,
 * which converts in 256-byte chunks. The strict pair fails on invalid input, and the lossy one
 * replaces bad bytes instead.
 */
#include "platform/gb2312.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Converts the whole input or nothing. With replace set, an invalid or cut-off
// sequence of the input is skipped (one byte at a time) and replaced.
bool convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool replace) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[256];
    bool ok = true;
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        // iconv advances src, left, dst and room past what it converted, so the output is taken
        // from buffer up to dst.
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, size_t(dst - buffer));
        if (r != size_t(-1)) continue;
        // E2BIG only means the buffer is full; that part is already appended, so the loop
        // continues.
        if (errno == E2BIG) continue;
        if (!replace) {
            ok = false;
            break;
        }
        // U+FFFD in UTF-8 bytes. A cut-off lone 0xB0 at the end of the input becomes one of these
        // and ends the loop.
        out += "\xEF\xBF\xBD";
        ++src;
        --left;
    }
    if (ok) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        // Null input makes iconv write any final shift sequence.
        iconv(cd, nullptr, nullptr, &dst, &room);
        out.append(buffer, size_t(dst - buffer));
    } else {
        out.clear();
    }
    iconv_close(cd);
    return ok;
}

} // namespace

bool gb2312_to_utf8(std::string_view gb2312, std::string& utf8) {
    return convert("UTF-8", "GB2312", gb2312, utf8, false);
}

bool utf8_to_gb2312(std::string_view utf8, std::string& gb2312) {
    return convert("GB2312", "UTF-8", utf8, gb2312, false);
}

std::string gb2312_to_utf8_lossy(std::string_view gb2312) {
    std::string utf8;
    convert("UTF-8", "GB2312", gb2312, utf8, true);
    return utf8;
}
