/*
 * Tests loading program files and running the simvm executable headless. They check the layout and
 * registers of an empty program and reject files that lack the type mark. They check that release
 * gives back every block. Runs go through popen and check standard output, standard error and exit
 * status for machine faults, load failures, scripted keys, a screen capture and a timeout. Two
 * more tests check that holding Shift during a load shows the stack start, and that the [lcd]
 * section of the sim ini sizes the screen.
 */
#include "platform/byte_file.h"
#include "platform/key_state.h"
#include "platform/png_file.h"
#include "simvm/lcd_link.h"
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"
#include "simvm/tests/machine_fixture.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ProgramFileTest = MachineTest;

TEST_F(ProgramFileTest, HeaderOnlyFileGivesAnEmptyMachine) {
    ASSERT_TRUE(LoadProgram(WriteProgramFile(program_file({}))));
    // A file with no code still gets 1026 bytes of memory, all zero; R2 lies 8 below its end (1026
    // - 8 = 1018).
    EXPECT_EQ(Machine.MemorySize, 1026u);
    for (uint32_t i = 0; i < Machine.MemorySize; ++i)
        ASSERT_EQ(Machine.Memory[i], 0) << i;
    EXPECT_EQ(R(0), 0u);
    EXPECT_EQ(R(2), 1018u);
    EXPECT_EQ(R(3), 18u);
    // The string table starts with ten entries.
    EXPECT_EQ(Machine.StringCapacity, 10);
    EXPECT_EQ(MemVctCount(), 2); // machine memory and the string table; the file is back
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ProgramFileTest, RejectsFilesWithoutTheTypeMark) {
    const std::string typeMessage =
        "文件类型错误|打开文件失败！请确认所打开的文件是否为有效的ZQ程序文件。";
    std::vector<uint8_t> good = program_file({0xF0});
    std::vector<uint8_t> badFourth = good;
    badFourth[3] = 'x';
    // The three bad files are the fourth byte changed, only the first 10 bytes, and just the two
    // bytes 'Z', 'Q'. Each one gives the same message box and holds no block afterwards.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 10);
    for (const auto& bytes : {badFourth, shortFile, std::vector<uint8_t>{'Z', 'Q'}}) {
        m_boxes.clear();
        EXPECT_FALSE(LoadProgram(WriteProgramFile(bytes)));
        EXPECT_EQ(m_boxes, std::vector<std::string>{typeMessage});
        EXPECT_EQ(MemVctCount(), 0);
    }
    m_boxes.clear();
    // A missing file fails with no message box.
    EXPECT_FALSE(LoadProgram(m_root.file("missing.bin")));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ProgramFileTest, ReleaseGivesEverythingBack) {
    Run("mov r7, #0\nsva r7, #2\nmov r6, #t\nsva r3, #5\nexit\nt: .string \"x\"\n");
    ReleaseMachine();
    EXPECT_EQ(MemVctCount(), 0);
    EXPECT_EQ(Machine.MemorySize, 0u);
    EXPECT_EQ(Machine.StringCapacity, 0);
}

struct Outcome {
    int status;
    std::string output;
};

// Runs the executable through the shell, so arguments may carry redirections such as 2>file. It
// reads standard output to the end. status is the exit code when the process exited normally, and
// -1 otherwise or when popen fails.
Outcome RunSimvm(const std::string& arguments) {
    Outcome result{-1, {}};
    FILE* pipe = popen((std::string(SIMVM_EXECUTABLE) + " " + arguments).c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST_F(ProgramFileTest, RunsHeadlessFromTheCommandLine) {
    Assembly a;
    ASSERT_TRUE(assemble("svb #1, #hi\nsvb #0, #42\nsvb #2, #hi\n.byte 0xC0\n"
                         "hi: .string \"你好\"\n",
                         a));
    std::string path = WriteProgramFile(program_file(a.image));
    // A machine fault is a failure of its own, with its reason on standard error.
    Outcome run = RunSimvm("--run " + path + " 2>" + m_root.file("fault.txt"));
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.output, "你好\n42\n你好\nMachine fault at 0x00001E: undefined opcode 0xC0\n"
                          "程序运行结束，按任意键退出！\n");
    std::vector<uint8_t> reason;
    ASSERT_TRUE(read_whole_file(m_root.file("fault.txt"), reason));
    EXPECT_EQ(std::string(reason.begin(), reason.end()),
              "simvm: machine fault at 0x00001E: undefined opcode\n");

    // A file with the wrong fourth byte fails with status 1. Nothing goes to standard output and
    // two lines go to standard error.
    std::string bad = WriteProgramFile({'Z', 'Q', 'E', 'x'});
    Outcome failed = RunSimvm("--run " + bad + " 2>" + m_root.file("stderr.txt"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.output, "");
    std::vector<uint8_t> err;
    ASSERT_TRUE(read_whole_file(m_root.file("stderr.txt"), err));
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "文件类型错误: 打开文件失败！请确认所打开的文件是否为有效的ZQ程序文件。\n"
              "错误: 载入程序代码失败!\n");
}

// A program that cannot be loaded says why on standard error, and the run
// fails; a FIFO in its place does not hold the start.
TEST_F(ProgramFileTest, LoadFailuresSayWhy) {
    const std::string fifo = m_root.file("fifo.bin"), big = m_root.file("big.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        // Sparse: larger than any machine memory, without the disk space.
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 1 << 31 = 2147483648 bytes. Extending the file this way writes no data.
        ASSERT_EQ(ftruncate(fileno(f), off_t(1) << 31), 0);
        std::fclose(f);
    }
    // A missing file, the test directory itself, a FIFO and the oversized file. Each one must fail
    // with status 1.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {m_root.file("missing.bin"), "no such file"},
        {m_root.path(), "not a plain file"},
        {fifo, "not a plain file"},
        {big, "too large"},
    };
    for (const auto& c : cases) {
        const std::string err = m_root.file("stderr.txt");
        Outcome run = RunSimvm("--run " + c.path + " 2>" + err);
        EXPECT_EQ(run.status, 1) << c.path;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(read_whole_file(err, bytes));
        const std::string text(bytes.begin(), bytes.end());
        // Only the first line is compared. If there were no newline, find gives npos, npos + 1
        // wraps to 0, and the empty substring fails the check.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1),
                  "simvm: cannot load " + c.path + ": " + c.reason + "\n");
    }
}

} // namespace

namespace {

using HeadlessRunTest = MachineTest;

TEST_F(HeadlessRunTest, KeysScreenTimeOutAndExitStatuses) {
    Assembly a;
    // Reads a line as a number, calls service 39 twice, then reads a line into string 1, printing
    // each result.
    ASSERT_TRUE(assemble("        svb #10, #0             ; a line as a number\n"
                         "        svb #0, r7\n"
                         "        svb #39, #0             ; a key-up or a click\n"
                         "        svb #0, r7\n"
                         "        svb #39, #0\n"
                         "        svb #0, r7\n"
                         "        mov r7, #-1\n"
                         "        svb #11, #0             ; a line into string 1\n"
                         "        svb #1, #-1\n"
                         "        exit\n",
                         a));
    const std::string program = WriteProgramFile(program_file(a.image));
    const std::string png = m_root.file("screen.png");
    struct Case {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        // The Enter's own key-up is the first thing service 39 finds.
        {"--keys '12{ENTER}{CLICK:10,20}中文{ENTER}' --screen " + png, 0,
         "12\n12\n13\n-2146172918\n中文\n中文\n\n程序运行结束，按任意键退出！\n"},
        // Stopped for want of keys: the program did not end, and nothing says so.
        {"--keys '7'", 125, "7\n"},
        {"--keys '{NOPE}'", 2, ""},
    };
    for (const Case& c : cases) {
        Outcome run = RunSimvm("--run " + program + " " + c.arguments + " 2>/dev/null");
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.output, c.output) << c.arguments;
    }
    PngImage screen;
    ASSERT_TRUE(read_png_file(png, screen));
    EXPECT_EQ(screen.width, 320u);
    EXPECT_EQ(screen.height, 240u);
    // Scans the first 12 rows, 12 * 320 * 3 = 11520 bytes at three bytes per pixel, for any byte
    // of 0xFF.
    bool ink = false; // the typed "12" at the top left
    for (uint32_t i = 0; i < 12 * 320 * 3 && !ink; ++i)
        ink = screen.pixels[i] == 0xFF;
    EXPECT_TRUE(ink);

    // a = Assembly{} clears the earlier image before a is reused.
    ASSERT_TRUE(assemble("loop: jmp #loop\n", a = Assembly{}));
    Outcome stuck =
        RunSimvm("--run " + WriteProgramFile(program_file(a.image)) + " --timeout 0.2 2>/dev/null");
    // An endless loop is stopped by --timeout 0.2 with status 124.
    EXPECT_EQ(stuck.status, 124);
}

} // namespace

namespace {

using SimStartTest = MachineTest;

TEST_F(SimStartTest, HoldingShiftShowsTheStackStart) {
    key_state_message(kKeyDownMessage, kShiftKey);
    Load("exit\n");
    // Releases Shift right after the load, so the key state does not outlast this test.
    key_state_reset();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].rfind("debug|STACK START:", 0), 0u) << m_boxes[0];
    char expect[48];
    // The expected text is the address of Machine.Memory + 1000 in lowercase hex with no prefix.
    std::snprintf(expect, sizeof expect, "debug|STACK START:%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Machine.Memory + 1000)));
    EXPECT_EQ(m_boxes[0], expect);
}

TEST_F(SimStartTest, SimIniSizesTheLcd) {
    LcdSettings defaults = ReadLcdSettings(); // no file
    EXPECT_EQ(defaults.Width, 320);
    EXPECT_EQ(defaults.Height, 240);
    EXPECT_EQ(defaults.BitsPerPixel, 32);
    // Section and key names match whatever their case, and spaces around '=' are allowed. height
    // under [MEM] is ignored for the screen.
    WriteSimIni("[lcd]\nWidth = 160\nbitperpixel=16\n[MEM]\nheight=1\n");
    FrameSink previous = SetFrameSink([](const PixelBuffer&) {});
    ASSERT_TRUE(LcdVctInit());
    EXPECT_EQ(Screen.Width, 160);
    EXPECT_EQ(Screen.Height, 240); // the height in [MEM] is not the LCD's
    EXPECT_EQ(Screen.BitsPerPixel, 16);
    // The frame size stays at four bytes per pixel, 160 * 240 * 4 = 153600, even with 16 bits per
    // pixel set.
    EXPECT_EQ(Screen.FrameSize, 160 * 240 * 4);
    auto record = ScreenRecordBytes();
    int32_t words[4];
    std::memcpy(words, record.data(), sizeof words);
    EXPECT_EQ(words[0], 160);
    // The screen record's first word is the width and its fourth is the frame size.
    EXPECT_EQ(words[3], 160 * 240 * 4);
    LcdVctRelease();
    SetFrameSink(std::move(previous));
}

} // namespace
