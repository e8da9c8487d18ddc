// Quillo, Mordo and Ventra's build as a user meets them: the files they leave,
// their error files, and the whole path from a source to a program simvm runs.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/gb2312.h"
#include "platform/testing/process_run.h"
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

// halden --compile writes the .bsc and its line table through links to the files
// they name, keeping their permissions; a failed compile empties the named .bsc
// and takes the named line table away, the links stay. A destination that is no
// plain file is refused with the reason and left as it was.
TEST_F(Tools, HaldenCompilesThroughLinkedDestinations) {
    namespace fs = std::filesystem;
    write("g.bas", "PRINT 1\nEND\n");
    fs::create_directory(m_dir.file("out"));
    write("out/g.bsc", "old");
    fs::permissions(m_dir.file("out/g.bsc"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("out/g.bsc", m_dir.file("g.bsc"));
    fs::create_symlink("out/g.bsc.lines", m_dir.file("g.bsc.lines"));
    ProcessResult compiled = run(HALDEN_PROGRAM, {"--compile", "g.bas", "g.bsc"});
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    EXPECT_TRUE(fs::is_symlink(m_dir.file("g.bsc")));
    EXPECT_TRUE(fs::is_symlink(m_dir.file("g.bsc.lines")));
    EXPECT_GT(fs::file_size(m_dir.file("out/g.bsc")), 70u);
    EXPECT_TRUE(fs::is_regular_file(m_dir.file("out/g.bsc.lines")));
    EXPECT_EQ(fs::status(m_dir.file("out/g.bsc")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    write("g.bas", "B = (\nEND\n");
    EXPECT_NE(run(HALDEN_PROGRAM, {"--compile", "g.bas", "g.bsc"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("g.bsc")));
    EXPECT_TRUE(fs::is_symlink(m_dir.file("g.bsc.lines")));
    EXPECT_EQ(fs::file_size(m_dir.file("out/g.bsc")), 0u);
    EXPECT_FALSE(exists(m_dir.file("out/g.bsc.lines")));

    write("ok.bas", "END\n");
    fs::create_symlink("/dev/null", m_dir.file("device.bsc"));
    ASSERT_EQ(mkfifo(m_dir.file("fifo.bsc").c_str(), 0600), 0);
    for (const char* dest : {"device.bsc", "fifo.bsc", "out"}) {
        ProcessResult refused = run(HALDEN_PROGRAM, {"--compile", "ok.bas", dest});
        EXPECT_NE(refused.status, 0) << dest;
        EXPECT_NE(refused.output.find("不是普通文件"), std::string::npos)
            << dest << ": " << refused.output;
    }
    EXPECT_TRUE(fs::is_symlink(m_dir.file("device.bsc")));
    EXPECT_TRUE(fs::is_fifo(m_dir.file("fifo.bsc")));

    // The screen of a run is saved by the same rule.
    ASSERT_EQ(run(HALDEN_PROGRAM, {"--compile", "ok.bas", "ok.bsc"}).status, 0);
    fs::create_directory(m_dir.file("shots"));
    fs::create_symlink("shots/last.png", m_dir.file("screen.png"));
    EXPECT_EQ(run(HALDEN_PROGRAM, {"--run", "ok.bsc", "--screen", "screen.png"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("screen.png")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.file("shots/last.png")));
    ProcessResult shot =
        run("/bin/sh", {"-c", "'" HALDEN_PROGRAM "' --run ok.bsc --screen device.bsc 2>&1"});
    EXPECT_NE(shot.status, 0);
    EXPECT_NE(shot.output.find("cannot write device.bsc: not a plain file"), std::string::npos)
        << shot.output;
    EXPECT_TRUE(fs::is_symlink(m_dir.file("device.bsc")));
}

// Outputs go through links to the files they name, a failed compile takes the
// named object away but not the link, and a device in an output's place is
// refused.
TEST_F(Tools, OutputsGoThroughLinksAndRefuseWhatIsNoFile) {
    namespace fs = std::filesystem;
    write("p.bas", "END\n");
    fs::create_directory(m_dir.file("out"));
    write("out/p.obj", "old");
    write("out/game.bin", "old");
    fs::create_symlink("out/p.obj", m_dir.file("p.obj"));
    fs::create_symlink("out/game.bin", m_dir.file("game.bin"));
    ASSERT_EQ(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
    ASSERT_EQ(run(MORDO_PROGRAM, {"p.obj", "game.bin"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("p.obj")));
    EXPECT_TRUE(fs::is_symlink(m_dir.file("game.bin")));
    EXPECT_EQ(read_text(m_dir.file("out/p.obj")).rfind("QUILLO-OBJECT 1", 0), 0u);
    EXPECT_NE(read_text(m_dir.file("out/game.bin")), "old");

    std::string refused;
    ASSERT_TRUE(utf8_to_gb2312("不是普通文件", refused));
    fs::create_symlink("/dev/null", m_dir.file("device.bin"));
    EXPECT_NE(run(MORDO_PROGRAM, {"p.obj", "device.bin"}).status, 0);
    EXPECT_NE(read_text(tmp() + "/linker.err").find(refused), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("device.bin")));
    ProcessResult shot =
        run("/bin/sh",
            {"-c", "'" SIMVM_PROGRAM "' --run game.bin --timeout 10 --screen device.bin 2>&1"});
    EXPECT_NE(shot.output.find("cannot write device.bin: not a plain file"), std::string::npos)
        << shot.output;
    EXPECT_TRUE(fs::is_symlink(m_dir.file("device.bin")));
    write("q.bas", "END\n");
    fs::create_symlink("/dev/null", m_dir.file("q.obj"));
    EXPECT_NE(run(QUILLO_PROGRAM, {"q.bas"}).status, 0);
    EXPECT_NE(read_text(tmp() + "/compiler.err").find(refused), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("q.obj")));

    write("p.bas", "B = (\nEND\n");
    EXPECT_NE(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(m_dir.file("p.obj")));
    EXPECT_FALSE(exists(m_dir.file("out/p.obj")));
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

// A malformed command line is a failure too: its reason goes to the error file
// Ventra reads, besides the usage on standard error and status 2.
TEST_F(Tools, AMalformedCommandLineLeavesTheErrorFile) {
    write("p.bas", "END\n");
    ASSERT_EQ(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* error_file;
        const char* reason;
    };
    const Case cases[] = {
        {MORDO_PROGRAM, {"p.obj", "-x"}, "linker.err", "-x"},
        {MORDO_PROGRAM, {"p.obj", "-x.bin"}, "linker.err", "-x.bin"},
        {MORDO_PROGRAM, {"p.obj"}, "linker.err", "缺少要生成的程序名"},
        {MORDO_PROGRAM, {"p.obj", "a.bin", "b.bin"}, "linker.err", "多余的参数 b.bin"},
        {QUILLO_PROGRAM, {"-x.bas"}, "compiler.err", "-x.bas"},
        {QUILLO_PROGRAM, {}, "compiler.err", "缺少源文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        write("tmp/" + std::string(c.error_file), "stale");
        ProcessResult refused = run(c.program, c.args);
        EXPECT_EQ(refused.status, 2);
        std::string text = gb2312_to_utf8_lossy(read_text(tmp() + "/" + c.error_file));
        EXPECT_EQ(text.rfind("命令行有误：", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_FALSE(exists(m_dir.file("-x")));

    // Ventra reports the link as failed.
    ProcessResult built = run(VENTRA_PROGRAM, {"--build", "p.bas", "--target", "-x", "--no-run"});
    EXPECT_EQ(built.status, 1);
    EXPECT_NE(built.output.find("连接错误"), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("-x.bin"), std::string::npos) << built.output;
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

namespace {
// How a device program ended reaches simvm's status and standard error as
// halden's --run gives them: the end code, and the end text after "第N行:"
// through the line table Mordo writes beside the program.
TEST_F(Tools, SimvmTellsTheEndWithItsLineAsHaldenDoes) {
    struct Case {
        const char* source;
        int status;
        const char* error;
    } cases[] = {
        {"A = 1\nB = 0\nXPRINT A\nC = A / B\nEND\n", 4, "第4行:Zero Divided!\n"},
        {"A = 1\nSTOP\nEND\n", 9, "第2行:ERROR\n"},
        {"DIM A$(2)\nA$(1) = \"ABCDEFGHIJKLMNOP\"\nB$ = A$(1) + A$(1)\nEND\n", 3,
         "第3行:Var Too Long!\n"},
        {"FOR I = 1 TO 3\nREAD A\nNEXT I\nDATA 1, 2\nEND\n", 12, "第2行:READ OVERFLOW\n"},
        {"A = 1\nEND\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        write("p.bas", c.source);
        ASSERT_EQ(run(HALDEN_PROGRAM, {"--compile", "p.bas", "p.bsc"}).status, 0);
        ProcessResult halden = run(HALDEN_PROGRAM, {"--run", "p.bsc"});
        EXPECT_EQ(halden.status, c.status);
        EXPECT_EQ(halden.error, c.error);
        ASSERT_EQ(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
        ASSERT_EQ(run(MORDO_PROGRAM, {"p.obj", "p.bin"}).status, 0);
        ASSERT_TRUE(exists(m_dir.file("p.bin.lines")));
        ProcessResult simvm = run(SIMVM_PROGRAM, {"--run", "p.bin"});
        EXPECT_EQ(simvm.status, c.status);
        EXPECT_EQ(simvm.error, c.error);
    }

    // Without its table, or with one that belongs to another program, simvm
    // names no line.
    write("p.bas", "A = 1\nB = 0\nXPRINT A\nC = A / B\nEND\n");
    ASSERT_EQ(run(QUILLO_PROGRAM, {"p.bas"}).status, 0);
    ASSERT_EQ(run(MORDO_PROGRAM, {"p.obj", "p.bin"}).status, 0);
    std::filesystem::rename(m_dir.file("p.bin.lines"), m_dir.file("kept.lines"));
    ProcessResult bare = run(SIMVM_PROGRAM, {"--run", "p.bin"});
    EXPECT_EQ(bare.status, 4);
    EXPECT_EQ(bare.error, "Zero Divided!\n");
    write("q.bas", "A = 2\nB = 0\nC = A / B\nEND\n");
    ASSERT_EQ(run(QUILLO_PROGRAM, {"q.bas"}).status, 0);
    ASSERT_EQ(run(MORDO_PROGRAM, {"q.obj", "q.bin"}).status, 0);
    std::filesystem::rename(m_dir.file("kept.lines"), m_dir.file("q.bin.lines"));
    ProcessResult stale = run(SIMVM_PROGRAM, {"--run", "q.bin"});
    EXPECT_EQ(stale.status, 4);
    EXPECT_EQ(stale.error, "Zero Divided!\n");
}

// A run stopped because the keys are used up says so, and not that the
// program ended.
TEST_F(Tools, SimvmSaysWhenTheKeysRanOut) {
    write("k.bas", "A = GETKEY()\nXPRINT A\nB = GETKEY()\nEND\n");
    ASSERT_EQ(run(QUILLO_PROGRAM, {"k.bas"}).status, 0);
    ASSERT_EQ(run(MORDO_PROGRAM, {"k.obj", "k.bin"}).status, 0);
    ProcessResult simvm = run(SIMVM_PROGRAM, {"--run", "k.bin", "--keys", "a"});
    EXPECT_EQ(simvm.status, 125);
    EXPECT_EQ(simvm.output, "97\n");
    EXPECT_EQ(simvm.error, "simvm: keys ran out while the program waited for a key\n");
}

// The same source builds into the same object, program and line table, from
// whichever folder and with whichever temporary folder.
TEST_F(Tools, BuildsAreReproducible) {
    const std::string source = "DIM A(3)\nA(1) = 5\nXPRINT A(1); \"你好\"\nDATA 1, \"X\"\nEND\n";
    std::vector<std::string> files;
    // The second build names its files from a folder above them.
    for (std::string folder : {"one", "two/deeper"}) {
        const std::string here = m_dir.file(folder);
        std::filesystem::create_directories(here);
        const std::string temp = here + "/tmp";
        std::filesystem::create_directory(temp);
        std::ofstream(here + "/game.bas", std::ios::binary) << source;
        const std::vector<std::string> env{"TMPDIR=" + temp};
        const bool above = folder != "one";
        const std::string from = above ? m_dir.file("two") : here;
        const std::string prefix = above ? "deeper/" : "";
        ASSERT_EQ(run_process(QUILLO_PROGRAM, {prefix + "game.bas"}, from, env).status, 0);
        ASSERT_EQ(run_process(MORDO_PROGRAM, {prefix + "game.obj", prefix + "game.bin"}, from, env)
                      .status,
                  0);
        files.push_back(read_text(here + "/game.obj") + read_text(here + "/game.bin") +
                        read_text(here + "/game.bin.lines"));
    }
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}
} // namespace

namespace {
// On counted time a polling game replays alike: every run, on both paths, the
// same message lines and the same last screen.
TEST_F(Tools, PollingGameReplaysAlikeOnCountedTime) {
    write("g.bas", "X = 40\nTIMEROPEN(2)\nDO\nIF KEYDETECT() THEN\nK = GETKEY()\n"
                   "IF K = 130 THEN X = X + 8\nIF K = 131 THEN X = X - 8\nXPRINT K; X\n"
                   "END IF\nCLS\nBOX(X, 40, X + 10, 50)\nDELAY(3)\nLOOP\nEND\n");
    ASSERT_EQ(run(HALDEN_PROGRAM, {"--compile", "g.bas", "g.bsc"}).status, 0);
    ASSERT_EQ(run(QUILLO_PROGRAM, {"g.bas"}).status, 0);
    ASSERT_EQ(run(MORDO_PROGRAM, {"g.obj", "g.bin"}).status, 0);
    const std::string keys = "{TICKS:2}{RIGHT}{TICKS:5}{RIGHT}{LEFT}{WAIT:20}{RIGHT}{ESC}";
    std::string lines, screen;
    for (int round = 0; round < 3; ++round) {
        for (const char* path : {"halden", "simvm"}) {
            SCOPED_TRACE(std::string(path) + " round " + std::to_string(round));
            const bool halden = path == std::string("halden");
            ProcessResult r = halden ? run(HALDEN_PROGRAM, {"--run", "g.bsc", "--keys", keys,
                                                            "--screen", "s.png", "--timeout", "20"})
                                     : run(SIMVM_PROGRAM, {"--run", "g.bin", "--keys", keys,
                                                           "--screen", "s.png", "--timeout", "20"});
            EXPECT_EQ(r.status, 0);
            std::string out = r.output;
            // simvm's own end line after the program's.
            const std::string end = "\n程序运行结束，按任意键退出！\n";
            if (!halden && out.size() >= end.size() &&
                out.compare(out.size() - end.size(), end.size(), end) == 0)
                out.erase(out.size() - end.size());
            if (lines.empty()) lines = out, screen = read_text(m_dir.file("s.png"));
            EXPECT_EQ(out, lines);
            EXPECT_EQ(read_text(m_dir.file("s.png")), screen);
        }
    }
    EXPECT_EQ(lines, "135;40\n130;48\n135;48\n130;56\n131;48\n135;48\n130;56\n");
}
} // namespace
