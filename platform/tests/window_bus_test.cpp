#include "platform/ipc_name.h"
#include "platform/testing/temp_dir.h"
#include "platform/window_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test runs in a namespace and a runtime folder of its own, so parallel
// runs never meet.
class WindowBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string space = "bus-test-" + std::to_string(getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("QUILLO_NAMESPACE", space.c_str(), 1);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_saved_runtime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_saved_timeout = window_bus_timeout_ms();
    }
    void TearDown() override {
        if (m_thread.joinable()) {
            m_window.quit();
            m_thread.join();
        }
        m_window.close();
        set_window_bus_timeout_ms(m_saved_timeout);
        unsetenv("QUILLO_NAMESPACE");
        if (m_saved_runtime)
            setenv("XDG_RUNTIME_DIR", m_saved_runtime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    // Serves "TestClass"/"Test" on a thread: records every message, answers
    // message + wparam + lparam, quits on 16.
    void Serve() {
        ASSERT_TRUE(m_window.create("TestClass", "Test"));
        m_thread = std::thread([this] {
            m_window.run([this](const WindowMessage& m) -> int64_t {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_seen.push_back(m);
                    m_thread_ok = m_thread_ok && std::this_thread::get_id() == m_thread.get_id();
                }
                if (m.message == 16) m_window.quit();
                return int64_t(m.message) + m.wparam + m.lparam;
            });
        });
    }
    std::vector<WindowMessage> Seen() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }
    // Waits (briefly) until the window has seen n messages.
    std::vector<WindowMessage> SeenAtLeast(size_t n) {
        for (int i = 0; i < 500 && Seen().size() < n; ++i)
            usleep(2000);
        return Seen();
    }

    TempDir m_runtime;
    std::optional<std::string> m_saved_runtime;
    int m_saved_timeout = 0;
    WindowEndpoint m_window;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<WindowMessage> m_seen;
    bool m_thread_ok = true;
};

TEST_F(WindowBusTest, SendWaitsForTheResultAndPostsKeepTheirOrder) {
    Serve();
    WindowRef ref = find_window("TestClass", "Test");
    ASSERT_TRUE(ref.valid());
    int64_t result = 0;
    ASSERT_TRUE(ref.send({1126, 2, 3, {}}, &result));
    EXPECT_EQ(result, 1131);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_TRUE(ref.post({1128, i, 0, {}}));
    ASSERT_TRUE(ref.send({74, 0, 1, {1, 2, 3}}, &result)); // after every post
    std::vector<WindowMessage> seen = Seen();
    ASSERT_EQ(seen.size(), 202u);
    for (uint32_t i = 0; i < 200; ++i)
        EXPECT_EQ(seen[i + 1].wparam, i);
    EXPECT_EQ(seen.back().message, 74u);
    EXPECT_EQ(seen.back().data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(m_thread_ok);

    // Local posts and a timer reach the same thread.
    m_window.post({1, 0, 0, {}});
    m_window.set_timer(1, 5);
    seen = SeenAtLeast(205);
    m_window.kill_timer(1);
    EXPECT_EQ(seen[202].message, 1u);
    EXPECT_EQ(seen[203].message, kTimerMessage);
    EXPECT_EQ(seen[203].wparam, 1u);
}

TEST_F(WindowBusTest, WindowsAreFoundByClassTitleAndNamespace) {
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
    Serve();
    EXPECT_TRUE(find_window("TestClass", "Test").valid());
    EXPECT_FALSE(find_window("TestClass", "Other").valid());
    EXPECT_FALSE(find_window("OtherClass", "Test").valid());
    WindowEndpoint twin;
    EXPECT_FALSE(twin.create("TestClass", "Test")); // taken
    setenv("QUILLO_NAMESPACE", "elsewhere", 1);
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
}

TEST_F(WindowBusTest, AWindowWhoseProcessDiedIsGone) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        WindowEndpoint window;
        bool ok = window.create("TestClass", "Test");
        char c = ok ? 1 : 0;
        (void)!write(ready[1], &c, 1);
        // Handles one message, then dies without answering the next.
        window.run([](const WindowMessage& m) -> int64_t {
            if (m.message == 2) _exit(0);
            return 7;
        });
        _exit(1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 1);
    WindowRef ref = find_window("TestClass", "Test");
    ASSERT_TRUE(ref.valid());
    int64_t result = 0;
    EXPECT_TRUE(ref.send({1, 0, 0, {}}, &result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(ref.send({2, 0, 0, {}}, &result)); // died on it
    EXPECT_FALSE(ref.send({1, 0, 0, {}}, &result));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
    close(ready[0]);
    close(ready[1]);
}

sockaddr_un TestWindowAddress() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = window_socket_path("TestClass", "Test");
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    return address;
}

// Connects to the test window by hand, as a hostile peer would.
int RawConnect() {
    sockaddr_un address = TestWindowAddress();
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Listens on the test window's name by hand, and never accepts.
int RawListen(int backlog) {
    sockaddr_un address = TestWindowAddress();
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(WindowBusTest, GarbageAndHalfMessagesNeitherCrashNorBlockTheWindow) {
    Serve();
    // Garbage, a header announcing too much data, a header cut short, and a
    // peer that goes away in the middle of a message.
    int garbage = RawConnect();
    ASSERT_GE(garbage, 0);
    const char noise[] = "this is not a window message at all, not even close";
    ASSERT_GT(write(garbage, noise, sizeof noise), 0);
    uint32_t huge[6] = {0x31425751, 0, 1, 0, 0, 0x7FFFFFFF};
    int big = RawConnect();
    ASSERT_GT(write(big, huge, sizeof huge), 0);
    int stalled = RawConnect();
    ASSERT_GT(write(stalled, huge, 10), 0);
    int vanishing = RawConnect();
    uint32_t partial[6] = {0x31425751, 1, 5, 0, 0, 100};
    ASSERT_GT(write(vanishing, partial, sizeof partial), 0);
    close(vanishing);

    WindowRef ref = find_window("TestClass", "Test");
    int64_t result = 0;
    ASSERT_TRUE(ref.send({9, 0, 0, {}}, &result));
    EXPECT_EQ(result, 9);
    // The window dropped the bad peers: they read end of file.
    char c;
    EXPECT_EQ(read(garbage, &c, 1), 0);
    EXPECT_EQ(read(big, &c, 1), 0);
    EXPECT_EQ(Seen().size(), 1u);
    close(garbage);
    close(big);
    close(stalled);
}

TEST(IpcNameTest, LongNamesAreHashedWithinTheLimit) {
    std::string a = ipc_name("window", std::string(300, 'a'), 100);
    std::string b = ipc_name("window", std::string(300, 'b'), 100);
    EXPECT_LE(a.size(), 100u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ipc_name("window", std::string(300, 'a'), 100));
}

} // namespace
