/*
 * Runs the compiler for the tests and renders what it writes. compile_source puts the text in a
 * temporary prog.bas, routes every shown message into the outcome while compile_file runs, then
 * restores the old sink and reads prog.bsc back. LiveCompile instead keeps one compile open from
 * SetUp to TearDown. Its code and listing feed single statements to compile_text and return only
 * the bytes added to g_codeBuffer since the call began. add_array places an array record straight
 * into the current procedure, behind its variables.
 */
#include "compiler/tests/compile_fixture.h"

#include "compiler/code_buffer.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "icode/listing.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

CompileOutcome compile_source(const std::string& source) {
    TempDir dir;
    CompileOutcome out;
    write_whole_file(dir.file("prog.bas"), source.data(), source.size());
    // Each message overwrites the one before, so message ends up holding the last text shown and
    // messages the count.
    MessageSink previous = set_message_sink([&](const std::string& text) {
        out.message = text;
        ++out.messages;
    });
    compile_file(dir.file("prog.bas"), dir.file("prog.bsc"));
    set_message_sink(previous);
    // A failed compile leaves an empty prog.bsc, so bsc is then empty.
    read_whole_file(dir.file("prog.bsc"), out.bsc);
    return out;
}

std::string listing_of(const CompileOutcome& out) {
    std::string all = list_bsc(out.bsc.data(), out.bsc.size());
    size_t code = all.find("\ncode\n");
    // Keeps what follows the six-character "\ncode\n" line; without that line the whole listing is
    // returned.
    return code == std::string::npos ? all : all.substr(code + 6);
}

std::string hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, then low, so the byte 0x5C gives "5C".
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::string squeeze(const std::string& spaced) {
    std::string s;
    for (char c : spaced)
        if (c != ' ') s += c;
    return s;
}

void LiveCompile::SetUp() {
    write_whole_file(m_dir.file("live.bas"), "", 0);
    ASSERT_TRUE(begin_compile(&m_ctx, m_dir.file("live.bas"), m_dir.file("live.bsc")));
    // X$ takes offset 0, so that A, B and C lie at 0x20, 0x22 and 0x24 and
    // stand apart from the provisional temporary offsets 0, 2, ...
    for (const char* declare : {"X$ = X$", "A = A", "B = B", "C = C"})
        ASSERT_FALSE(compile_text(&m_ctx, declare));
}

void LiveCompile::TearDown() {
    release_compile(&m_ctx);
}

std::string LiveCompile::code(const std::string& statement) {
    uint32_t before = g_codeBuffer.position;
    // Preset so that a failure which sets no code of its own is named as a parse error.
    g_errorCode = MSG_PARSE_ERROR;
    // A failed statement keeps its temporaries; each case starts from none.
    m_ctx.current->temp = TempState{0, 0, 0};
    // compile_text returns true when the statement is refused.
    if (compile_text(&m_ctx, statement.c_str()))
        return std::string("fail:") + g_compileMessageNames[g_errorCode];
    return hex(g_codeBuffer.bytes.get() + before, g_codeBuffer.position - before);
}

std::string LiveCompile::listing(const std::string& statement) {
    uint32_t before = g_codeBuffer.position;
    std::string bytes = code(statement);
    if (bytes.rfind("fail:", 0) == 0) return bytes;
    std::string lines =
        list_code(g_codeBuffer.bytes.get() + before, g_codeBuffer.position - before, before, false);
    std::string joined;
    // Splits the disassembly at each newline and joins the lines with " | ", so "A\nB\n" becomes
    // "A | B".
    for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find('\n', start);
        if (!joined.empty()) joined += " | ";
        joined += lines.substr(start, end - start);
        start = end + 1;
    }
    return joined;
}

ArrayRecord* LiveCompile::add_array(const std::string& name, int type, int bound1, int bound2,
                                    int kind) {
    ProcRecord* p = m_ctx.current;
    ArrayRecord& a = p->arrays[p->array_count++];
    a.name = name;
    a.kind = uint8_t(kind);
    a.type = ValueType(type);
    // A negative bound2 means one dimension. Extents are bound + 1, and type 1 takes 32 bytes per
    // element while any other type takes 2. For example, bounds 10 and 20 of type 0 give 11 × 21 ×
    // 2 = 462 bytes, placed at the current end of the variable area, which then grows by that
    // much.
    a.dimensions = bound2 < 0 ? 1 : 2;
    a.extent1 = uint16_t(bound1 + 1);
    a.extent2 = uint16_t(bound2 < 0 ? 0 : bound2 + 1);
    a.base = uint16_t(p->variable_size);
    a.size = uint16_t((type == 1 ? 32 : 2) * a.extent1 * (bound2 < 0 ? 1 : a.extent2));
    p->variable_size += a.size;
    return &a;
}
