// Recovery copies: named per source and process, read back whole, and offered
// only when their writer is gone and they hold other text than the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "halden/editing/recovery_copy.h"
#include "platform/testing/temp_dir.h"

namespace {
bool nobody_runs(long) {
    return false;
}

TEST(RecoveryCopy, NamesStayInTheFolderAndApart) {
    std::string one = recovery_file_name("/home/a/guess.bas", 42);
    EXPECT_EQ(one.rfind("guess.bas-", 0), 0u);
    EXPECT_EQ(one.substr(one.size() - 12), "-42.recovery");
    EXPECT_NE(one, recovery_file_name("/home/b/guess.bas", 42));
    EXPECT_NE(one, recovery_file_name("/home/a/guess.bas", 43));
    // Nothing of the source's name can lead out of the folder or start a hidden file.
    for (const char* path : {"/x/../..", "/x/\n\x1b[2J.bas", "/x/.hidden", ""}) {
        std::string name = recovery_file_name(path, 1);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name.front(), '.') << name;
        for (char c : name)
            EXPECT_TRUE(c > 0x20 && c < 0x7F) << name;
    }
}

TEST(RecoveryCopy, TheCopyOfAGoneWriterIsOffered) {
    TempDir dir;
    const std::string folder = dir.file("recovery");
    const std::string source = "/home/a/guess.bas";
    ASSERT_TRUE(write_recovery_copy(folder, source, 4711, "CLS\nPRINT \"中\"\n"));
    RecoveryCopy copy;
    ASSERT_TRUE(read_recovery_copy(folder + "/" + recovery_file_name(source, 4711), copy));
    EXPECT_EQ(copy.pid, 4711);
    EXPECT_EQ(copy.source_path, source);
    EXPECT_EQ(copy.text, "CLS\nPRINT \"中\"\n");

    // A writer still running keeps its copy to itself.
    EXPECT_TRUE(copies_to_offer(folder, source, "CLS\n", [](long) { return true; }).empty());
    // Another source's copy is not offered.
    EXPECT_TRUE(copies_to_offer(folder, "/home/b/guess.bas", "CLS\n", nobody_runs).empty());
    std::vector<RecoveryCopy> offered = copies_to_offer(folder, source, "CLS\n", nobody_runs);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].text, copy.text);
    // A copy holding what the file holds offers nothing, and goes.
    EXPECT_TRUE(copies_to_offer(folder, source, copy.text, nobody_runs).empty());
    EXPECT_FALSE(std::filesystem::exists(copy.file));
}

TEST(RecoveryCopy, RemovedOnACleanCloseAndMalformedCopiesIgnored) {
    TempDir dir;
    const std::string folder = dir.file("recovery");
    ASSERT_TRUE(write_recovery_copy(folder, "", 7, "A=1"));
    ASSERT_EQ(copies_to_offer(folder, "", "", nobody_runs).size(), 1u);
    remove_recovery_copy(folder, "", 7);
    EXPECT_TRUE(copies_to_offer(folder, "", "", nobody_runs).empty());

    for (const char* bad : {"", "quillo-recovery 1\n", "quillo-recovery 1\nx\n/a\n\nA",
                            "quillo-recovery 1\n7\n/a\nA", "quillo-recovery 2\n7\n/a\n\nA"}) {
        const std::string file = folder + "/bad.recovery";
        std::ofstream(file, std::ios::binary) << bad;
        RecoveryCopy copy;
        EXPECT_FALSE(read_recovery_copy(file, copy)) << bad;
    }
    // A path with a line break cannot be written on its row.
    EXPECT_FALSE(write_recovery_copy(folder, "/a\nb", 7, "A"));
    EXPECT_TRUE(process_is_running(long(getpid())));
}

TEST(RecoveryCopy, AKilledWriterNotYetCollectedCountsAsGone) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Ended, but not collected: a zombie until waitpid.
    for (int i = 0; i < 200 && process_is_running(long(child)); ++i)
        usleep(5000);
    EXPECT_FALSE(process_is_running(long(child)));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(process_is_running(long(child)));
}
} // namespace
