// The one message each source gives, with its line.
#include "compiler/tests/compile_fixture.h"

#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

namespace {

struct Case {
    const char* source;
    const char* message;
};

// Besides the text, each compile must report exactly one message, so a source that shows two fails
// the case.
TEST(CompileMessages, EachSourceShowsExactlyItsMessage) {
    const Case cases[] = {
        {"", "源文件中缺少end语句"},
        {"\n  \n\t\n", "源文件中缺少end语句"},
        {"PRINT 1\n", "源文件中缺少end语句"},
        {"END", "编译成功!"},
        {"end\r\n", "编译成功!"},
        {"FOO:\nGOTO foo\nEND\n", "编译成功!"},
        {"GOTO LATER\nLATER:\nEND\n", "编译成功!"},
        {"FOO: PRINT 1\nEND\n", "第1行:解析错误"},
        {"10 PRINT 1\n20PRINT 2\nGOTO 10\nEND\n", "编译成功!"},
        {"END\n10\n", "第2行:解析错误"},
        {"PRINT \"a:b'c\" 'comment\nEND\n", "编译成功!"},
        {"'just a comment\nEND\n", "第1行:解析错误"},
        {"END : 'comment\n", "第1行:解析错误"},
        {"REM a: b: c\nEND\n", "编译成功!"},
        {"REM\nEND\n", "编译成功!"},
        {"A(1) = 2 : B = 3\nEND\n", "第1行:解析错误"},
        {"PRINT 1 :: END\n", "第1行:解析错误"},
        {"\n\n\n\n\n\nPRINT 1,2\nEND\n", "第7行:print语句出错"},
        {"GOTO NOWHERE\nEND\n", "第1行:使用的函数没有定义"},
        {"END\n\nGOSUB 30\n", "第3行:使用的函数没有定义"},
        {"N = 1\nINC N\nDEC N\nEND\n", "编译成功!"},
        {"INPUT \"x\"\n", "第1行:input语句出错"},
        {"GOTO\n", "第1行:gosub语句出错"},
        {"END\nPRINT \""
         "0123456789012345678901234567890"
         "\"\n",
         "编译成功!"},
        {"END\nA = B\n", "第2行:解析错误"},
        {"END\nLOCATE(1)\n", "第2行:函数错误"},
        {"END\nABS(1)\n", "第2行:函数错误"},
    };
    for (const Case& c : cases) {
        CompileOutcome out = compile_source(c.source);
        EXPECT_EQ(out.message, c.message) << c.source;
        EXPECT_EQ(out.messages, 1) << c.source;
    }
}

TEST(CompileMessages, LongLinesCountAsTwo) {
    std::string source = "PRINT 1" + std::string(505, ' ') + "PRINT 2,\nEND\n";
    EXPECT_EQ(compile_source(source).message, "第2行:print语句出错");
    std::string fits = "PRINT 1" + std::string(505, ' ') + "\nPRINT 2,\nEND\n";
    EXPECT_EQ(compile_source(fits).message, "第2行:print语句出错");
    std::string third = "A = 1" + std::string(510, ' ') + "\n\nPRINT 2,\n";
    EXPECT_EQ(compile_source(third).message, "第4行:print语句出错");
}

TEST(CompileMessages, LimitsAfterAStatement) {
    // 1023 variables compile; the statement that makes the 1024th stops the compile.
    std::string source;
    for (int i = 0; i < 1023; ++i)
        source.append("V").append(std::to_string(i)).append(" = 1\n");
    EXPECT_EQ(compile_source(source + "END\n").message, "编译成功!");
    EXPECT_EQ(compile_source(source + "W = 1\nEND\n").message, "第1024行:循环等嵌套语句太多");
    // More than 1024 image constants.
    std::string literals;
    for (int i = 0; i < 103; ++i)
        literals += "PRINT \"a\";\"b\";\"c\";\"d\";\"e\";\"f\";\"g\";\"h\";\"i\";\"j\"\n";
    EXPECT_EQ(compile_source(literals + "END\n").message, "第103行:定义了太多常量");
    // More than 9216 bytes of variables in the main program.
    std::string strings;
    // At 32 bytes a string, 288 strings fill 9216 bytes exactly and the 289th passes the limit;
    // this error names no line.
    for (int i = 0; i < 289; ++i)
        strings.append("S").append(std::to_string(i)).append("$ = \"\"\n");
    EXPECT_EQ(compile_source(strings + "END\n").message, "编译错误,basic程序使用太多内存");
}

// The sink stands in for the message display, keeping the last text and counting the calls.
TEST(CompileMessages, SetUpFailures) {
    TempDir dir;
    std::string shown;
    int count = 0;
    auto sink = [&](const std::string& text) {
        shown = text;
        ++count;
    };
    set_message_sink(sink);
    // A source that can't be opened, and then an empty source path, show the same message both
    // times.
    compile_file(dir.file("missing.bas"), dir.file("out.bsc"));
    EXPECT_EQ(shown, "不能代开basic源文件");
    compile_file("", dir.file("out.bsc"));
    EXPECT_EQ(shown, "不能代开basic源文件");
    write_whole_file(dir.file("p.bas"), "END\n", 4);
    compile_file(dir.file("p.bas"), dir.file("no/such/dir/out.bsc"));
    EXPECT_EQ(shown, "请选择存储中间代码路径");
    // An output path without a file name shows nothing.
    count = 0;
    // count was reset just before, so 0 means this call alone showed nothing.
    compile_file(dir.file("p.bas"), dir.file(".bsc"));
    EXPECT_EQ(count, 0);
    // An empty sink replaces the lambda, whose captured shown and count die with the test.
    set_message_sink({});
}

} // namespace
