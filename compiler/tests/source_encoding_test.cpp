// Sources in UTF-8 and in GB2312: which is which, and what the compiler makes of
// a UTF-8 source.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/source_compile.h"
#include "compiler/source_encoding.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"
#include "platform/testing/temp_dir.h"

namespace {

const std::string BOM = "\xEF\xBB\xBF";
const std::string ZHONGWEN_UTF8 = "\xE4\xB8\xAD\xE6\x96\x87"; // 中文
const std::string ZHONGWEN_GB2312 = "\xD6\xD0\xCE\xC4";
// 模模 in GB2312, which happens to be valid UTF-8 too (ģģ).
const std::string MOMO_GB2312 = "\xC4\xA3\xC4\xA3";

TEST(SourceEncoding, TellsUtf8FromGb2312) {
    struct Case {
        std::string bytes;
        SourceEncoding expected;
    };
    const Case cases[] = {
        {"CLS\nEND\n", SourceEncoding::gb2312},
        {BOM + "CLS\nEND\n", SourceEncoding::utf8},
        {"XPRINT \"" + ZHONGWEN_UTF8 + "\"\nEND\n", SourceEncoding::utf8},
        {"XPRINT \"" + ZHONGWEN_GB2312 + "\"\nEND\n", SourceEncoding::gb2312},
        {"XPRINT \"" + MOMO_GB2312 + "\"\nEND\n", SourceEncoding::gb2312},
        // Neither: left to the compiler as it stands.
        {"XPRINT \"\xFF\xFE\"\nEND\n", SourceEncoding::gb2312},
    };
    for (const Case& c : cases)
        EXPECT_EQ(source_encoding(c.bytes), c.expected) << c.bytes;
}

struct Compiled {
    std::string message;
    std::string bsc;
};

Compiled compile_text(const std::string& source) {
    TempDir dir;
    Compiled out;
    write_whole_file(dir.file("prog.bas"), source.data(), source.size());
    MessageSink previous = set_message_sink([&](const std::string& text) { out.message = text; });
    compile_source_file(dir.file("prog.bas"), dir.file("prog.bsc"));
    set_message_sink(previous);
    std::vector<uint8_t> bytes;
    read_whole_file(dir.file("prog.bsc"), bytes);
    out.bsc.assign(bytes.begin(), bytes.end());
    // Nothing is left behind in the temporary directory but the two files and
    // the .bsc's line table and symbol file.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file() && entry.path().filename() != "prog.bsc.lines" &&
                 entry.path().filename() != "prog.bsc.syms";
    EXPECT_EQ(files, 2u);
    return out;
}

TEST(SourceEncoding, Utf8SourcesCompileAsTheirGb2312Twins) {
    const std::string gb2312 = "CLS\r\nXPRINT \"" + ZHONGWEN_GB2312 + "\"\r\nEND\r\n";
    const std::string utf8 = "CLS\r\nXPRINT \"" + ZHONGWEN_UTF8 + "\"\r\nEND\r\n";
    Compiled twin = compile_text(gb2312);
    ASSERT_EQ(twin.message, "编译成功!");
    ASSERT_NE(twin.bsc.find(ZHONGWEN_GB2312), std::string::npos);
    for (const std::string& source : {utf8, BOM + utf8}) {
        Compiled got = compile_text(source);
        EXPECT_EQ(got.message, "编译成功!");
        EXPECT_EQ(got.bsc, twin.bsc);
    }
    // A GB2312 source that is valid UTF-8 as well keeps its bytes.
    Compiled momo = compile_text("XPRINT \"" + MOMO_GB2312 + "\"\nEND\n");
    EXPECT_EQ(momo.message, "编译成功!");
    EXPECT_NE(momo.bsc.find(MOMO_GB2312), std::string::npos);
}

TEST(SourceEncoding, ProblemsAndErrorsKeepTheirLineNumbers) {
    struct Case {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        // The compiler's own message, on the line the user sees.
        {BOM + "CLS\n\nPRINT \"" + ZHONGWEN_UTF8 + "\nEND\n", "第3行:print语句出错"},
        // A character GB2312 has not, after a CR LF and a blank line.
        {"REM " + ZHONGWEN_UTF8 + "\r\nCLS\n\nCLS\nXPRINT \"\xF0\x9F\x98\x80\"\nEND\n",
         "第5行:字符“\xF0\x9F\x98\x80”没有GB2312编码"},
        {BOM + "CLS\nXPRINT \"\xC3\x28\"\nEND\n", "第2行:不是有效的UTF-8文本"},
    };
    for (const Case& c : cases) {
        Compiled got = compile_text(c.source);
        EXPECT_EQ(got.message, c.message) << c.source;
        EXPECT_TRUE(got.bsc.empty()) << c.source;
    }
}

} // namespace
