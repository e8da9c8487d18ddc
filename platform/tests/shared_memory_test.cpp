#include "platform/key_state.h"
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SharedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string space = "shm-test-" + std::to_string(getpid());
        setenv("QUILLO_NAMESPACE", space.c_str(), 1);
    }
    void TearDown() override { unsetenv("QUILLO_NAMESPACE"); }
};

TEST_F(SharedMemoryTest, ReadersSeeTheWritersBytesAndNeverMapPastTheEnd) {
    SharedMemory writer, reader;
    EXPECT_FALSE(reader.open("共享内存", 16)); // nothing created yet
    ASSERT_TRUE(writer.create("共享内存", 4096));
    ASSERT_TRUE(reader.open("共享内存", 4096));
    writer.data()[4095] = 0x5A;
    EXPECT_EQ(reader.data()[4095], 0x5A);
    EXPECT_FALSE(SharedMemory().open("共享内存", 4097));

    // Created again smaller: the reader's old view stays whole; the new block
    // is exactly as large as asked.
    ASSERT_TRUE(writer.create("共享内存", 100));
    EXPECT_EQ(reader.data()[4095], 0x5A);
    EXPECT_FALSE(SharedMemory().open("共享内存", 101));
    // And larger: the block has its new size before anybody opens it.
    ASSERT_TRUE(writer.create("共享内存", 1 << 20));
    ASSERT_TRUE(reader.open("共享内存", 1 << 20));
    EXPECT_EQ(reader.data()[(1 << 20) - 1], 0);
    writer.data()[(1 << 20) - 1] = 1;
    EXPECT_EQ(reader.data()[(1 << 20) - 1], 1);

    EXPECT_TRUE(writer.close()); // the creator removes the name
    EXPECT_FALSE(SharedMemory().open("共享内存", 1));
    EXPECT_EQ(reader.data()[(1 << 20) - 1], 1);
}

// A block that /dev/shm cannot hold is refused when it is made, rather than
// ending its first writer with SIGBUS. A child process gets a private 64 KiB
// /dev/shm where it may mount one; elsewhere a file-size limit stands in for
// the full disk.
TEST_F(SharedMemoryTest, ABlockWithoutRoomIsRefusedAtOnce) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool small = unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                           mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64k") == 0;
        if (!small) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {65536, 65536};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        }
        SharedMemory block;
        if (!block.create("共享内存", 4096)) _exit(4); // a small one still fits
        if (block.create("共享内存", 1 << 20)) {
            std::memset(block.data(), 1, 1 << 20); // SIGBUS when not reserved
            _exit(1);
        }
        _exit(errno == ENOSPC || errno == EFBIG ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(KeyStateTest, KeyMessagesKeepTheTable) {
    key_state_reset();
    key_state_message(kKeyDownMessage, 0x10);
    key_state_message(kKeyDownMessage, 0x141); // low byte: 'A'
    key_state_message(258, 0x42);              // not a key message
    EXPECT_TRUE(key_is_down(0x10));
    EXPECT_TRUE(key_is_down('A'));
    EXPECT_FALSE(key_is_down('B'));
    key_state_message(kKeyUpMessage, 0x10);
    EXPECT_FALSE(key_is_down(0x10));
    key_state_reset();
    EXPECT_FALSE(key_is_down('A'));
}

} // namespace
