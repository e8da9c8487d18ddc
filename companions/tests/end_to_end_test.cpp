// simvm as a user starts it, in its folder, with the real LCD and sound
// companions on Qt's offscreen platform; the test plays the user's part by
// posting to the "Sim" window what the LCD window would.
#include "platform/byte_file.h"
#include "platform/png_file.h"
#include "platform/testing/temp_dir.h"
#include "platform/window_bus.h"
#include "zqasm/zqasm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_space = "e2e-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("QUILLO_NAMESPACE", m_space.c_str(), 1);
        for (const char* dir : {"Quillo", "Lcd", "Snd", "simvm", "frames", "config", "runtime"})
            fs::create_directories(m_root.file(dir));
        fs::permissions(m_root.file("runtime"), fs::perms::owner_all);
        // The bus folder is beneath it: the test meets simvm's windows there.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_savedRuntime = runtime;
        setenv("XDG_RUNTIME_DIR", m_root.file("runtime").c_str(), 1);
        // Copies, not links: simvm finds its companions beside its real path.
        fs::copy_file(SIMVM_EXECUTABLE, m_root.file("simvm/simvm"));
        fs::copy_file(LCD_EXECUTABLE, m_root.file("Lcd/Lcd"));
        fs::copy_file(SND_EXECUTABLE, m_root.file("Snd/Snd"));
    }
    void TearDown() override {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        // Companions left behind by a failed test.
        for (auto [c, t] : {std::pair{"LcdClass", "YelmLcd"}, {"SndClass", "YelmSnd"}}) {
            WindowRef w = find_window(c, t);
            if (w.valid()) w.post({16, 0, 0, {}});
        }
        unsetenv("QUILLO_NAMESPACE");
        if (m_savedRuntime)
            setenv("XDG_RUNTIME_DIR", m_savedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    void WriteProgram(const std::string& source) {
        Assembly assembly;
        ASSERT_TRUE(assemble(source, assembly)) << assembly.errors[0];
        std::vector<uint8_t> bytes = program_file(assembly.image);
        ASSERT_TRUE(write_whole_file(m_root.file("Quillo/test.bin"), bytes.data(), bytes.size()));
    }
    // With smallShm the simulator gets a private /dev/shm of 64 KiB, too small
    // for its frame; false when no such mount can be made here.
    bool Start(bool smallShm = false) {
        int ready[2];
        if (pipe(ready) != 0) return false;
        m_child = fork();
        if (m_child == 0) {
            close(ready[0]);
            const bool mounted =
                !smallShm || (unshare(CLONE_NEWNS) == 0 &&
                              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64k") == 0);
            if (!mounted && write(ready[1], "x", 1) >= 0) _exit(97);
            close(ready[1]);
            if (chdir(m_root.file("simvm").c_str()) != 0) _exit(99);
            int out = open(m_root.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(m_root.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("QUILLO_MESSAGE_BOXES", "stderr", 1);
            setenv("QUILLO_LCD_DUMP", m_root.file("frames").c_str(), 1);
            setenv("XDG_CONFIG_HOME", m_root.file("config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_root.file("runtime").c_str(), 1);
            execl("./simvm", "simvm", nullptr);
            _exit(98);
        }
        // The pipe closes once the mount is there; a byte says it cannot be made.
        close(ready[1]);
        char refused;
        ssize_t got;
        while ((got = read(ready[0], &refused, 1)) < 0 && errno == EINTR) {
        }
        close(ready[0]);
        if (got == 1) {
            waitpid(m_child, nullptr, 0);
            m_child = 0;
            return false;
        }
        return true;
    }
    // The exit status, or -1 when simvm is still running after the time.
    int Wait(int seconds = 30) {
        int status = WaitStatus(seconds);
        if (status == -1) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    }
    // The wait status, or -1 when simvm is still running after the time.
    int WaitStatus(int seconds = 30) {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                m_child = 0;
                return status;
            }
            usleep(10000);
        }
        return -1;
    }
    // The running copies of this test's companions (started by its simvm).
    std::vector<pid_t> CompanionProcesses() {
        std::vector<pid_t> found;
        const std::string lcd = m_root.file("Lcd/Lcd"), snd = m_root.file("Snd/Snd");
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code error;
            const std::string exe = fs::read_symlink(entry.path() / "exe", error).string();
            if (!error && (exe == lcd || exe == snd)) found.push_back(pid_t(std::stoi(name)));
        }
        return found;
    }
    // Whether the process (not our child) has ended within the time.
    static bool EndsWithin(pid_t pid, int seconds) {
        int fd = int(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return errno == ESRCH;
        pollfd watch{fd, POLLIN, 0};
        bool ended = poll(&watch, 1, seconds * 1000) == 1;
        close(fd);
        return ended;
    }
    WindowRef WaitForSim() {
        for (int i = 0; i < 3000; ++i) {
            WindowRef sim = find_window("SimClass", "Sim");
            if (sim.valid()) return sim;
            usleep(10000);
        }
        return {};
    }
    // The LCD has shown a frame: simvm and its companions are up (the program
    // need not run yet).
    bool WaitForFrame() {
        for (int i = 0; i < 3000; ++i) {
            if (!fs::is_empty(m_root.file("frames"))) return true;
            usleep(10000);
        }
        return false;
    }
    // The LCD showed the greeting: a frame with white text at the top left. The
    // machine thread empties the event queue before it loads the program, after
    // the blank first frame, so input is posted only once the greeting is seen.
    bool WaitForGreeting() {
        for (int i = 0; i < 3000; ++i, usleep(10000))
            for (const auto& entry : fs::directory_iterator(m_root.file("frames"))) {
                PngImage image;
                if (!read_png_file(entry.path().string(), image) || image.width != 320) continue;
                for (uint32_t y = 0; y < 12; ++y)
                    for (uint32_t x = 0; x < 24; ++x)
                        if (image.pixels[(y * 320 + x) * image.channels] == 0xFF) return true;
            }
        return false;
    }
    std::string Read(const std::string& name) {
        std::vector<uint8_t> bytes;
        read_whole_file(m_root.file(name), bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    std::string m_space;
    std::optional<std::string> m_savedRuntime;
    TempDir m_root;
    pid_t m_child = 0;
};

TEST_F(EndToEndTest, TheProgramDrawsOnTheLcdAndTakesKeysAndClicks) {
    WriteProgram("        svb #1, #hello\n"
                 "wait:   svb #46, #0\n"
                 "        cmp r7, #0\n"
                 "        jeq #wait\n"
                 "        svb #0, r7\n"
                 "        svb #39, #0\n"
                 "        svb #0, r7\n"
                 "        exit\n"
                 "hello:  .string \"你好\"\n");
    Start();
    WindowRef sim = WaitForSim();
    ASSERT_TRUE(sim.valid());
    EXPECT_TRUE(find_window("LcdClass", "YelmLcd").valid());
    EXPECT_TRUE(find_window("SndClass", "YelmSnd").valid());
    ASSERT_TRUE(WaitForGreeting());
    ASSERT_TRUE(sim.post({256, 'A', 1, {}}));             // for service 46
    ASSERT_TRUE(sim.post({513, 1, 20 * 65536 + 10, {}})); // for service 39
    // After the end message key-ups and characters do not close; a key-down does.
    ASSERT_TRUE(sim.post({257, 'Z', 0xC0000001u, {}}));
    ASSERT_TRUE(sim.post({1128, 'z', 1, {}}));
    ASSERT_TRUE(sim.post({256, 'X', 1, {}}));
    ASSERT_EQ(Wait(), 0) << Read("err.txt");
    EXPECT_EQ(Read("out.txt"), "你好\n65\n-2146172918\n\n程序运行结束，按任意键退出！\n");
    EXPECT_EQ(Read("err.txt"), "");

    // Both companions were closed with the simulator.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i, usleep(10000))
        gone = !find_window("LcdClass", "YelmLcd").valid() &&
               !find_window("SndClass", "YelmSnd").valid();
    EXPECT_TRUE(gone);
}

// However simvm is ended, its LCD and sound companions go with it, and the next
// simvm, started at once, runs with companions of its own.
TEST_F(EndToEndTest, CompanionsEndWithTheSimulatorHoweverItIsKilled) {
    WriteProgram("wait:   svb #46, #0\n"
                 "        jmp #wait\n");
    std::vector<pid_t> before;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(m_root.file("frames"));
        fs::create_directories(m_root.file("frames"));
        Start();
        ASSERT_TRUE(WaitForSim().valid());
        ASSERT_TRUE(WaitForFrame()) << Read("err.txt");
        // Its own two, once a process of the last run still on its way out (seen
        // on a loaded machine) has gone; one that stays fails the wait.
        std::vector<pid_t> companions = CompanionProcesses();
        for (int i = 0; i < 2000 && companions.size() != 2; ++i, usleep(10000))
            companions = CompanionProcesses();
        // The last simvm's companions are gone, none was taken over.
        for (pid_t old : before)
            EXPECT_TRUE(std::find(companions.begin(), companions.end(), old) == companions.end())
                << "companion " << old << " taken over";
        ASSERT_EQ(companions.size(), 2u);

        ASSERT_EQ(kill(m_child, sig), 0);
        int status = WaitStatus();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        before = companions;
        // Killed outright, simvm has the next one started before its own have
        // gone; they must not be used.
        if (sig == SIGKILL) continue;
        for (pid_t pid : companions)
            EXPECT_TRUE(EndsWithin(pid, 20)) << "companion " << pid << " left running";
    }
    for (pid_t pid : before)
        EXPECT_TRUE(EndsWithin(pid, 20)) << "companion " << pid << " left running";
}

TEST_F(EndToEndTest, StartUpFailuresShowTheirMessagesAndExitCodes) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string errors;
        int code;
    } cases[] = {
        {"no Snd", [this] { fs::remove(m_root.file("Snd/Snd")); }, "Can not call Snd Proc!\n", 1},
        {"no Lcd", [this] { fs::remove(m_root.file("Lcd/Lcd")); }, "LCD VCT initialize error!\n",
         1},
        {"no test.bin", [] {},
         "simvm: cannot load ../Quillo/test.bin: no such file\n错误: 载入程序代码失败!\n", 0},
        {"bad type mark",
         [this] {
             ASSERT_TRUE(write_whole_file(m_root.file("Quillo/test.bin"), "ZQEx0123456789ab", 16));
         },
         "文件类型错误: 打开文件失败！请确认所打开的文件是否为有效的ZQ程序文件。\n"
         "错误: 载入程序代码失败!\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(LCD_EXECUTABLE, m_root.file("Lcd/Lcd"), fs::copy_options::skip_existing);
        fs::copy_file(SND_EXECUTABLE, m_root.file("Snd/Snd"), fs::copy_options::skip_existing);
        fs::remove(m_root.file("Quillo/test.bin"));
        c.prepare();
        Start();
        EXPECT_EQ(Wait(), c.code);
        EXPECT_EQ(Read("err.txt"), c.errors);
        // Nothing is left running.
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i, usleep(10000))
            gone = !find_window("LcdClass", "YelmLcd").valid() &&
                   !find_window("SndClass", "YelmSnd").valid();
        EXPECT_TRUE(gone);
    }
    // /dev/shm too small for the frame: the frame is refused when it is made,
    // not a SIGBUS at the first copy, and the sound companion goes with simvm.
    if (!Start(true)) GTEST_SKIP() << "no private tmpfs can be mounted here";
    EXPECT_EQ(Wait(), 1);
    EXPECT_EQ(Read("err.txt"),
              "simvm: cannot reserve the shared frame of 307200 bytes: No space left on device\n"
              "LCD VCT initialize error!\n");
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i, usleep(10000))
        gone = !find_window("SndClass", "YelmSnd").valid();
    EXPECT_TRUE(gone);
}

} // namespace
