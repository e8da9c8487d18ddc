// Quillo, Mordo and Ventra's build as a user meets them: the files they leave,
// their error files, and the whole path from a source to a program simvm runs.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "mordo/tests/process_run.h"
#include "platform/gb2312.h"
#include "platform/testing/temp_dir.h"

namespace {
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class Tools : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(tmp()); }
    std::string tmp() const { return m_dir.file("tmp"); }
    std::vector<std::string> env() const { return {"TMPDIR=" + tmp()}; }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir.file(name), std::ios::binary) << text;
    }
    ProcessResult run(const char* program, const std::vector<std::string>& args) {
        return run_process(program, args, m_dir.path(), env());
    }
    TempDir m_dir;
};

// The message as halden shows it, with its detail line when it has one, in
// GB2312, and no object file.
TEST_F(Tools, CompileErrorLeavesHaldensMessage) {
    for (const char* source : {"A = 1\nB = (A\nEND\n", "A = 1\nB = 2\nQUIT = 3\nEND\n"}) {
        SCOPED_TRACE(source);
        write("bad.bas", source);
        ProcessResult halden = run(HALDEN_PROGRAM, {"--compile", "bad.bas", "bad.bsc"});
        ASSERT_NE(halden.status, 0);
        ASSERT_EQ(halden.output.rfind("第", 0), 0u) << halden.output;
        write("bad.obj", "stale");

        EXPECT_NE(run(QUILLO_PROGRAM, {"bad.bas"}).status, 0);
        std::string expected, line;
        for (size_t at = 0, end; (end = halden.output.find('\n', at)) != std::string::npos;
             at = end + 1) {
            ASSERT_TRUE(utf8_to_gb2312(halden.output.substr(at, end - at), line));
            expected += line + "\r\n";
        }
        EXPECT_EQ(read_text(tmp() + "/compiler.err"), expected);
        EXPECT_FALSE(exists(m_dir.file("bad.obj")));
    }

    // A good compile takes its error file away and writes the object.
    write("bad.bas", "A = 1\nEND\n");
    EXPECT_EQ(run(QUILLO_PROGRAM, {"-opt", "bad.bas"}).status, 0);
    EXPECT_FALSE(exists(tmp() + "/compiler.err"));
    EXPECT_TRUE(exists(m_dir.file("bad.obj")));
}

// A build leaves nothing in the temporary folder but the error files, whatever
// the source's code and whether it compiles or links.
TEST_F(Tools, NothingButTheErrorFilesStaysInTheTemporaryFolder) {
    write("gb.bas", "PRINT \"\xc4\xe3\xba\xc3\"\nEND\n");
    write("utf8.bas", "PRINT \"你好\"\nEND\n");
    write("bad.bas", "A = 1\nB = (A\nEND\n");
    write("noext", "END\n");
    EXPECT_EQ(run(QUILLO_PROGRAM, {"gb.bas"}).status, 0);
    EXPECT_EQ(run(QUILLO_PROGRAM, {"utf8.bas"}).status, 0);
    EXPECT_EQ(run(QUILLO_PROGRAM, {"noext"}).status, 0);
    EXPECT_NE(run(QUILLO_PROGRAM, {"bad.bas"}).status, 0);
    EXPECT_EQ(run(MORDO_PROGRAM, {"gb.obj", "gb.bin"}).status, 0);
    EXPECT_NE(run(MORDO_PROGRAM, {"-r", "gb.obj", "gb.bin"}).status, 0);
    EXPECT_EQ(run(VENTRA_PROGRAM, {"--build", "utf8.bas", "--no-run"}).status, 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp()))
        if (entry.path().filename() != "compiler.err" && entry.path().filename() != "linker.err")
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Tools, LinkerRefusesDeviceModelsAndForeignFiles) {
    write("p.bas", "END\n");
    ASSERT_EQ(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
    for (const char* model : {"-r", "-ck"}) {
        EXPECT_NE(run(MORDO_PROGRAM, {model, "p.obj", "p.bin"}).status, 0);
        std::string text = gb2312_to_utf8_lossy(read_text(tmp() + "/linker.err"));
        EXPECT_NE(text.find(model == std::string("-r") ? "T510" : "T530/T560"), std::string::npos)
            << text;
        EXPECT_NE(text.find("只能为模拟器连接"), std::string::npos) << text;
        EXPECT_FALSE(exists(m_dir.file("p.bin")));
    }
    write("not.obj", "jmp #somewhere\n");
    EXPECT_NE(run(MORDO_PROGRAM, {"not.obj", "p.bin"}).status, 0);
    EXPECT_NE(gb2312_to_utf8_lossy(read_text(tmp() + "/linker.err")).find("不是Quillo目标文件"),
              std::string::npos);
    // An object reaches no file but the font files beside the linker.
    for (const char* name : {"/etc/passwd", "../tool/Mordo"}) {
        write("evil.obj", std::string("QUILLO-OBJECT 1\n---\n        .incbin \"") + name + "\"\n");
        EXPECT_NE(run(MORDO_PROGRAM, {"evil.obj", "p.bin"}).status, 0) << name;
        EXPECT_FALSE(exists(m_dir.file("p.bin")));
    }
    EXPECT_EQ(run(MORDO_PROGRAM, {"p.obj", "p.bin"}).status, 0);
    EXPECT_FALSE(exists(tmp() + "/linker.err"));
    EXPECT_EQ(read_text(m_dir.file("p.bin")).substr(0, 4), std::string("ZQE\0", 4));
}

// Ventra finds the tools beside itself and builds the program simvm then runs.
TEST_F(Tools, VentraBuildsWithQuilloAndMordo) {
    write("hello.bas", "XPRINT \"hello\"; 6 * 7\nEND\n");
    ProcessResult built = run(VENTRA_PROGRAM, {"--build", "hello.bas", "--no-run"});
    EXPECT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("编译成功!!!"), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("连接成功!!!"), std::string::npos) << built.output;
    ASSERT_TRUE(exists(m_dir.file("test.bin")));
    ProcessResult ran = run(SIMVM_PROGRAM, {"--run", "test.bin", "--timeout", "10"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output.substr(0, ran.output.find('\n')), "hello;42");

    // For a device model the linker's sentence reaches the message area.
    ProcessResult refused =
        run(VENTRA_PROGRAM, {"--build", "hello.bas", "--model", "1", "--no-run"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("连接错误"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("T510"), std::string::npos) << refused.output;

    // A refused source shows halden's message and why.
    write("quit.bas", "A = 1\nB = 2\nQUIT = 3\nEND\n");
    ProcessResult failed = run(VENTRA_PROGRAM, {"--build", "quit.bas", "--no-run"});
    EXPECT_NE(failed.status, 0);
    EXPECT_EQ(failed.output, "编译错误：\n第3行:解析错误\nQUIT 是保留字，不能用作变量名\n");
}
} // namespace
