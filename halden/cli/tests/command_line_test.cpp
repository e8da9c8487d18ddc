// The halden program as a user starts it: what its command lines print, where,
// and with which status, for files that are not what they should be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "icode/intermediate_code.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

namespace {
struct Outcome {
    int status = -1; // -1 when halden did not end by itself
    std::string out;
    std::string err;
    long max_rss_kb = 0;
};

std::string text_of(const std::string& path) {
    std::vector<uint8_t> bytes;
    read_whole_file(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// A halden that blocks is ended by the alarm it inherits, so that the test
// fails instead of hanging.
Outcome halden(const TempDir& dir, const std::vector<std::string>& arguments) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(HALDEN_PROGRAM)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(HALDEN_PROGRAM, argv.data());
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    outcome.max_rss_kb = usage.ru_maxrss;
    outcome.out = text_of(out);
    outcome.err = text_of(err);
    return outcome;
}

void write_text(const std::string& path, const std::string& text) {
    ASSERT_TRUE(write_whole_file(path, text.data(), text.size()));
}

// A program that ends with "Zero Divided!" on its second line.
void compile_failing_program(const TempDir& dir) {
    write_text(dir.file("p.bas"), "A = 0\nA = 1 / A\nEND\n");
    ASSERT_EQ(halden(dir, {"--compile", "p.bas", "p.bsc"}).status, 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(dir.file("p.bsc.lines")));
}
} // namespace

TEST(HaldenCommandLine, RunEndsWithAReasonWhateverTheFilesAre) {
    TempDir dir;
    compile_failing_program(dir);
    Outcome run = halden(dir, {"--run", "p.bsc"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "第2行:Zero Divided!\n");

    // A FIFO in the table's place is not opened for reading: the run ends as
    // one without a table.
    std::filesystem::remove(dir.file("p.bsc.lines"));
    ASSERT_EQ(mkfifo(dir.file("p.bsc.lines").c_str(), 0600), 0);
    run = halden(dir, {"--run", "p.bsc"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "Zero Divided!\n");

    // A FIFO as the program.
    ASSERT_EQ(mkfifo(dir.file("fifo.bsc").c_str(), 0600), 0);
    run = halden(dir, {"--run", "fifo.bsc"});
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.err, "FILE OPEN ERROR\nhalden: cannot read fifo.bsc: not a plain file\n");

    run = halden(dir, {"--run", "absent.bsc"});
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.err, "FILE OPEN ERROR\nhalden: cannot read absent.bsc: no such file\n");

    // An empty file runs into the zeros behind it, as the device does.
    write_text(dir.file("empty.bsc"), "");
    run = halden(dir, {"--run", "empty.bsc"});
    EXPECT_EQ(run.status, 9);
    EXPECT_EQ(run.err, "ERROR\nhalden: empty.bsc is not a .bsc file: 0 bytes\n");
}

// A table far larger than any the compiler writes is refused by its size, not
// read: the run stays small.
TEST(HaldenCommandLine, AnOversizedLineTableIsNotRead) {
    TempDir dir;
    compile_failing_program(dir);
    std::filesystem::resize_file(dir.file("p.bsc.lines"), 256u << 20); // sparse
    Outcome run = halden(dir, {"--run", "p.bsc"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "Zero Divided!\n");
    EXPECT_LT(run.max_rss_kb, 128 * 1024);
}

TEST(HaldenCommandLine, DumpRefusesWhatIsNoBscFile) {
    TempDir dir;
    write_text(dir.file("short.bsc"), "0123456789");
    write_text(dir.file("large.bsc"), "");
    std::filesystem::resize_file(dir.file("large.bsc"), CODE_BUFFER_SIZE + 1); // sparse
    ASSERT_EQ(mkfifo(dir.file("fifo.bsc").c_str(), 0600), 0);
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"short.bsc", "halden: short.bsc is not a .bsc file: 10 bytes\n"},
        {"large.bsc", "halden: cannot read large.bsc: too large\n"},
        {"fifo.bsc", "halden: cannot read fifo.bsc: not a plain file\n"},
        {"absent.bsc", "halden: cannot read absent.bsc: no such file\n"},
    };
    for (const auto& c : cases) {
        Outcome dump = halden(dir, {"--dump", c.file});
        EXPECT_EQ(dump.status, 1) << c.file;
        EXPECT_EQ(dump.out, "") << c.file;
        EXPECT_EQ(dump.err, c.error);
    }
}

// The compile's own message asks for another destination; the line after it
// says what was wrong with this one.
TEST(HaldenCommandLine, CompileNamesWhyItsOutputCannotBeWritten) {
    TempDir dir;
    write_text(dir.file("p.bas"), "END\n");
    Outcome compile = halden(dir, {"--compile", "p.bas", "no/such/folder/p.bsc"});
    EXPECT_EQ(compile.status, 1);
    EXPECT_EQ(compile.out, "请选择存储中间代码路径\n目标文件夹不存在\n");
}

// --strict ends a run at the fault a learner would not see: an index past the
// array's bounds, a FOR counter that would wrap, a 16-bit result that would.
// Without it the same programs run as the device runs them.
TEST(HaldenCommandLine, StrictRunNamesTheFaultWithItsLine) {
    struct Case {
        const char* source;
        const char* strict_error;
        const char* plain_output; // XPRINT lines of a run without --strict
        int plain_status;
    } cases[] = {
        {"DIM A(3)\nX = 5\nI = 4\nA(I) = 99\nXPRINT X\nEND\n",
         "第4行:数组 A 的下标 4 超出了范围 0 到 3\n", "99\n", 0},
        {"DIM B(2,3)\nI = 1\nJ = 4\nB(I, J) = 1\nXPRINT B(2, 0)\nEND\n",
         "第4行:数组 B 的下标 (1, 4) 超出了范围 (0 到 2, 0 到 3)\n", "1\n", 0},
        {"DECLARE SUB S(N)\nS(3)\nEND\nSUB S(N)\nDIM L(2)\nL(N) = 1\nEND SUB\n",
         "第6行:数组 L 的下标 3 超出了范围 0 到 2\n", "", 0},
        {"FOR I = 32760 TO 32767\nNEXT I\nXPRINT I\nEND\n",
         "第2行:FOR 循环变量 I 的值 32767 加上步长 1 得 32768，超出了 32767，循环不会结束\n", "",
         124},
        {"FOR K = -32760 TO -32768 STEP -4\nNEXT K\nEND\n",
         "第2行:FOR 循环变量 K 的值 -32768 加上步长 -4 得 -32772，超出了 -32768，循环不会结束\n",
         "", 124},
        {"A = 300\nB = 200\nC = A * B\nXPRINT C\nEND\n",
         "第3行:算术溢出：300 * 200 = 60000，超出了 -32768 到 32767 的范围\n", "-5536\n", 0},
        {"A = 32767\nA = A + 1\nXPRINT A\nEND\n",
         "第2行:算术溢出：32767 + 1 = 32768，超出了 -32768 到 32767 的范围\n", "-32768\n", 0},
        {"A = -32768\nB = A - 1\nXPRINT B\nEND\n",
         "第2行:算术溢出：-32768 - 1 = -32769，超出了 -32768 到 32767 的范围\n", "32767\n", 0},
        {"A = -32768\nB = -A\nXPRINT B\nEND\n",
         "第2行:算术溢出：-(-32768) = 32768，超出了 -32768 到 32767 的范围\n", "-32768\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TempDir dir;
        write_text(dir.file("p.bas"), c.source);
        ASSERT_EQ(halden(dir, {"--compile", "p.bas", "p.bsc"}).status, 0);
        Outcome strict = halden(dir, {"--run", "p.bsc", "--strict", "--timeout", "2"});
        EXPECT_EQ(strict.status, 40);
        EXPECT_EQ(strict.err, c.strict_error);
        Outcome plain = halden(dir, {"--run", "p.bsc", "--timeout", "1"});
        EXPECT_EQ(plain.status, c.plain_status);
        EXPECT_EQ(plain.out, c.plain_output);
        EXPECT_EQ(plain.err, "");
    }
}

// What strict runs let pass: the literal -32768, counters that end at the
// range's edge, indexes at the bounds.
TEST(HaldenCommandLine, StrictRunLetsSoundProgramsEnd) {
    TempDir dir;
    write_text(dir.file("p.bas"), "X = -32768\nFOR I = 32760 TO 32766\nNEXT I\n"
                                  "DIM A(3)\nA(0) = 1\nN = 3\nA(N) = 2\nXPRINT X; I; A(3)\nEND\n");
    ASSERT_EQ(halden(dir, {"--compile", "p.bas", "p.bsc"}).status, 0);
    Outcome run = halden(dir, {"--run", "p.bsc", "--strict"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "-32768;32767;2\n");
    EXPECT_EQ(run.err, "");
}

// A symbol file that belongs to another .bsc is refused with a message; the
// run goes on with the checks that need no names (the index is not checked, and
// A(4) = 99 lands in I, as it would without --strict).
TEST(HaldenCommandLine, StrictRunRefusesAStaleSymbolFile) {
    TempDir dir;
    write_text(dir.file("p.bas"), "DIM A(3)\nI = 4\nA(I) = 99\nA = 300 * I * 40\nEND\n");
    ASSERT_EQ(halden(dir, {"--compile", "p.bas", "p.bsc"}).status, 0);
    write_text(dir.file("q.bas"), "DIM A(9)\nEND\n");
    ASSERT_EQ(halden(dir, {"--compile", "q.bas", "q.bsc"}).status, 0);
    std::filesystem::copy_file(dir.file("q.bsc.syms"), dir.file("p.bsc.syms"),
                               std::filesystem::copy_options::overwrite_existing);
    Outcome run = halden(dir, {"--run", "p.bsc", "--strict"});
    EXPECT_EQ(run.status, 40);
    EXPECT_EQ(run.err, "halden: p.bsc.syms 不属于这个程序，严格检查不检查数组下标\n"
                       "第4行:算术溢出：29700 * 40 = 1188000，超出了 -32768 到 32767 的范围\n");
}
