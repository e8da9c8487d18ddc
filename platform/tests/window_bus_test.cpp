#include "platform/bus_folder.h"
#include "platform/ipc_name.h"
#include "platform/testing/temp_dir.h"
#include "platform/window_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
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

// A runtime folder deep enough that the socket's path does not fit an
// address: windows still open and are found.
TEST_F(WindowBusTest, WindowsWorkBeneathALongFolderPath) {
    std::string deep = m_runtime.path();
    while (deep.size() < 150) {
        deep += "/a-rather-long-folder-name";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    ASSERT_GT(window_socket_path("TestClass", "Test").size(), sizeof(sockaddr_un::sun_path));
    Serve();
    int64_t result = 0;
    EXPECT_TRUE(find_window("TestClass", "Test").send({4, 0, 0, {}}, &result));
    EXPECT_EQ(result, 4);
}

// simvm ends without destructors once its window has stopped serving: by
// then nothing of the window may be left, nor of looking for one.
TEST_F(WindowBusTest, AWindowThatStopsServingLeavesNothingBehind) {
    const std::string folder =
        m_runtime.path() + "/quillo/" + bus_namespace_name(std::getenv("QUILLO_NAMESPACE"));
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
    EXPECT_NE(access(folder.c_str(), F_OK), 0);
    Serve();
    EXPECT_EQ(access(window_socket_path("TestClass", "Test").c_str(), F_OK), 0);
    m_window.quit();
    m_thread.join();
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
    EXPECT_NE(access(folder.c_str(), F_OK), 0);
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

    // Its socket file is left behind; a new window of the name replaces it,
    // and removes its own when it closes.
    const std::string path = window_socket_path("TestClass", "Test");
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    WindowEndpoint again;
    ASSERT_TRUE(again.create("TestClass", "Test"));
    again.close();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// The test window's socket; another user's process is given it, as it would
// find its own bus folder elsewhere.
sockaddr_un TestWindowAddress(std::string path = window_socket_path("TestClass", "Test")) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    return address;
}

// Connects to the test window by hand, as a hostile peer would.
int RawConnect(const std::string& path = window_socket_path("TestClass", "Test")) {
    sockaddr_un address = TestWindowAddress(path);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Listens on the test window's name by hand, and never accepts.
int RawListen(int backlog, const std::string& path = window_socket_path("TestClass", "Test")) {
    sockaddr_un address = TestWindowAddress(path);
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

// Runs body in a child process as the user nobody and returns its exit
// status; -1 when this process cannot become another user (not root).
template <typename Body>
int AsNobody(Body body) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) return -1;
    pid_t child = fork();
    if (child == 0) {
        if (setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Opens the folders down to the window's socket to everyone, as a careless
// administrator would; the returned call closes them again.
std::function<void()> OpenTheWay() {
    std::string path = window_socket_path("TestClass", "Test");
    std::vector<std::string> folders;
    for (size_t slash = path.rfind('/'); slash > 0 && folders.size() < 3;
         slash = path.rfind('/', slash - 1))
        folders.push_back(path.substr(0, slash));
    for (const std::string& folder : folders)
        chmod(folder.c_str(), 0777);
    return [folders] {
        for (const std::string& folder : folders)
            chmod(folder.c_str(), 0700);
    };
}

TEST_F(WindowBusTest, AnotherUserCanNeitherTakeANameNorPoseAsAWindow) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    set_window_bus_timeout_ms(500);
    // A squatter of another uid listens on the name before the window exists,
    // accepting connections and answering nothing.
    const std::string path = window_socket_path("TestClass", "Test");
    std::function<void()> close_the_way = OpenTheWay();
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    pid_t squatter = fork();
    if (squatter == 0) {
        close(ready[0]);
        close(stop[1]);
        _exit(AsNobody([&] {
            int fd = RawListen(4, path);
            char c = fd >= 0 ? 1 : 0;
            (void)!write(ready[1], &c, 1);
            (void)!read(stop[0], &c, 1); // until the test is done
            return 0;
        }));
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close_the_way();
    ASSERT_EQ(c, 1) << "the squatter could not listen";

    EXPECT_FALSE(find_window("TestClass", "Test").valid()); // not its window
    Serve();                                                // takes the name back
    WindowRef ref = find_window("TestClass", "Test");
    int64_t result = 0;
    EXPECT_TRUE(ref.send({5, 0, 0, {}}, &result));
    EXPECT_EQ(result, 5);

    // Nor can another user's client talk to a window whose folder is open.
    close_the_way = OpenTheWay();
    chmod(path.c_str(), 0777);
    int refused = AsNobody([&path] {
        int fd = RawConnect(path);
        if (fd < 0) return 2;
        std::vector<uint8_t> frame = encode_window_frame(true, {7, 0, 0, {}});
        (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        timeval wait{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char reply;
        ssize_t n = read(fd, &reply, 1);
        return n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 3; // dropped, unanswered
    });
    close_the_way();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Seen().size(), 1u);

    close(stop[1]);
    waitpid(squatter, nullptr, 0);
    for (int fd : {ready[0], ready[1], stop[0]})
        close(fd);
}

TEST_F(WindowBusTest, APeerThatNeverAnswersIsGivenUpOnInTime) {
    set_window_bus_timeout_ms(300);
    const int64_t start = steady_ms();
    // Listens and accepts nothing: the first connections wait in its queue, so
    // a send is never answered; once the queue is full, nobody gets in.
    int listener = RawListen(1);
    ASSERT_GE(listener, 0);
    WindowRef ref = find_window("TestClass", "Test");
    ASSERT_TRUE(ref.valid());
    EXPECT_FALSE(ref.send({1, 0, 0, {}}));
    EXPECT_FALSE(ref.post({1, 0, 0, {}})); // given up on, not waited for again
    std::vector<WindowRef> queued;
    for (int i = 0; i < 4; ++i)
        queued.push_back(find_window("TestClass", "Test"));
    EXPECT_FALSE(queued.back().valid());

    // Accepts and never reads: posts fill its buffer, then time out.
    close(listener);
    unlink(window_socket_path("TestClass", "Test").c_str());
    listener = RawListen(4);
    int deaf = -1;
    std::thread acceptor([listener, &deaf] { deaf = accept(listener, nullptr, nullptr); });
    {
        WindowRef full = find_window("TestClass", "Test");
        ASSERT_TRUE(full.valid());
        std::vector<uint8_t> data(kWindowDataLimit, 1);
        int posted = 0;
        while (posted < 1000 && full.post({74, 0, 0, data}))
            ++posted;
        EXPECT_LT(posted, 1000);
    }
    acceptor.join();
    close(deaf);
    close(listener);
    // Generous: without the time-out each of these waits for ever.
    EXPECT_LT(steady_ms() - start, 10000);
}

TEST_F(WindowBusTest, ManyIdlePeersMakeRoomForANewOne) {
    Serve();
    WindowRef early = find_window("TestClass", "Test");
    ASSERT_TRUE(early.send({1, 0, 0, {}}));
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        int fd = RawConnect();
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        if (i % 16 == 15) usleep(20000); // let the window take them in
    }
    int64_t result = 0;
    WindowRef late = find_window("TestClass", "Test");
    ASSERT_TRUE(late.valid());
    EXPECT_TRUE(late.send({2, 0, 0, {}}, &result));
    EXPECT_EQ(result, 2);
    // The early ref was idle longest and was dropped: it connects again.
    EXPECT_TRUE(early.send({3, 0, 0, {}}, &result));
    EXPECT_EQ(result, 3);
    for (int fd : idle)
        close(fd);
}

TEST(IpcNameTest, LongNamesAreHashedWithinTheLimit) {
    std::string a = ipc_name("window", std::string(300, 'a'), 100);
    std::string b = ipc_name("window", std::string(300, 'b'), 100);
    EXPECT_LE(a.size(), 100u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ipc_name("window", std::string(300, 'a'), 100));
}

} // namespace
