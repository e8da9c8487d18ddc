#include "platform/beneath_file.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// What every caller relies on, with the kernel's look-up and with the walk: a
// name climbing out or passing a link is missing (ENOENT), what is no plain
// file is ENXIO at once (a FIFO without a writer too), creating through a
// dangling link makes nothing, and plain files in real subfolders open.
TEST(BeneathFile, NamesStayBeneathTheBase) {
    namespace fs = std::filesystem;
    TempDir root;
    fs::create_directories(root.file("base/sub"));
    fs::create_directories(root.file("outside"));
    ASSERT_TRUE(write_whole_file(root.file("outside/f"), "x", 1));
    ASSERT_TRUE(write_whole_file(root.file("base/sub/f"), "x", 1));
    fs::create_symlink("../outside/f", root.file("base/link"));
    fs::create_symlink("../outside", root.file("base/folder"));
    fs::create_symlink("../outside/new", root.file("base/dangling"));
    ASSERT_EQ(mkfifo(root.file("base/fifo").c_str(), 0600), 0);
    const std::string base = root.file("base");
    const struct {
        const char* name;
        int flags;
        int error; // 0: opens
    } cases[] = {
        {"sub/f", O_RDONLY, 0},
        {"./sub//f", O_RDWR, 0},
        {"sub/new", O_RDWR | O_CREAT, 0},
        {"..", O_RDONLY, ENOENT},
        {"../outside/f", O_RDONLY, ENOENT},
        {"sub/../../outside/f", O_RDWR, ENOENT},
        {"/etc/passwd", O_RDONLY, ENOENT},
        {"link", O_RDONLY, ENOENT},
        {"folder/f", O_RDONLY, ENOENT},
        {"dangling", O_RDWR | O_CREAT | O_TRUNC, ENOENT},
        {"fifo", O_RDONLY, ENXIO},
        {"fifo", O_RDWR | O_CREAT, ENXIO},
        {"sub", O_RDONLY, ENXIO},
        {"", O_RDONLY, ENOENT},
    };
    for (bool walk : {false, true}) {
        force_beneath_walk(walk);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (walk ? " walking" : ""));
            errno = 0;
            int fd = open_beneath(base, c.name, c.flags);
            if (c.error == 0) {
                EXPECT_GE(fd, 0) << strerror(errno);
                if (fd >= 0) {
                    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
                    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
                    close(fd);
                }
            } else {
                EXPECT_EQ(fd, -1);
                EXPECT_EQ(errno, c.error) << strerror(errno);
            }
        }
        fs::remove(root.file("base/sub/new"));
    }
    force_beneath_walk(false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.file("outside/new"))));
}
