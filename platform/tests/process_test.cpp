/*
 * Covers starting helper programs: the order in which locate_program searches, and how
 * ChildProcess passes arguments, sets the working folder, discards output and limits a wait. It
 * also checks how temp_directory reads TMPDIR and how copy_file_over replaces a file. Shell
 * scripts written into a TempDir serve as the programs, and the helpers in the anonymous namespace
 * create, read and wait for files.
 */
#include "platform/file_copy.h"
#include "platform/process.h"
#include "platform/temp_directory.h"
#include "platform/testing/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {
void write_file(const std::string& path, const std::string& text, bool executable = false) {
    // Parent folders are made first, so callers can name nested paths such as tool/Quillo
    // directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    // Adding owner permissions to the existing mode lets the owner run the script without changing
    // any other bits.
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copies the whole stream buffer, so a missing file gives an empty string rather than an
    // error.
    text << in.rdbuf();
    return text.str();
}

// Polls every 10 ms until the path exists and returns false once the limit has passed; used to see
// a detached script finish.
bool appears_within(const std::string& path, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
} // namespace

TEST(LocateProgram, ProgramDirectoryFirstThenCurrentDirectory) {
    TempDir dir;
    const std::string program = dir.file("prog"), current = dir.file("cwd");
    write_file(current + "/tool/Quillo", "#!/bin/sh\n", true);
    write_file(current + "/tool/Plain", "not executable\n");
    // The current directory is `current` from here on, the second place that locate_program
    // searches.
    ScopedChdir inside(current);
    // Only the current directory has the program so far, so it is found there.
    EXPECT_EQ(locate_program("tool/Quillo", program), current + "/tool/Quillo");
    write_file(program + "/tool/Quillo", "#!/bin/sh\n", true);
    EXPECT_EQ(locate_program("tool/Quillo", program), program + "/tool/Quillo");
    // A name with ".exe" falls back to the name without it, and is preferred as written.
    EXPECT_EQ(locate_program("tool/Quillo.exe", program), program + "/tool/Quillo");
    write_file(current + "/tool/Quillo.exe", "#!/bin/sh\n", true);
    // Once current/tool/Quillo.exe exists, the name as written wins over the stripped name, even
    // though the program directory comes first.
    EXPECT_EQ(locate_program("tool/Quillo.exe", program), current + "/tool/Quillo.exe");

    // A file that is not executable, a missing name and a directory all give an empty string.
    EXPECT_EQ(locate_program("tool/Plain", program), "");
    EXPECT_EQ(locate_program("tool/Absent", program), "");
    EXPECT_EQ(locate_program("tool", program), ""); // a directory
    // An absolute name is returned as it stands, whatever the program directory is.
    EXPECT_EQ(locate_program(current + "/tool/Quillo", "/nowhere"), current + "/tool/Quillo");
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedWithOutputDiscarded) {
    TempDir dir;
    const std::string script = dir.file("record");
    // The script records each argument in brackets, its working folder and where its standard
    // output and error point, then writes noise to both.
    write_file(script,
               "#!/bin/sh\n"
               "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args\n"
               "pwd > where\n"
               "o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2)\n"
               "echo \"$o\" > out; echo \"$e\" > err\n"
               "echo noise; echo noise >&2\n",
               true);
    const std::string work = dir.file("work");
    std::filesystem::create_directories(work);

    ChildProcess child;
    // A space, shell syntax, a wildcard and an empty argument must arrive as written, which shows
    // no shell parses them; the first item is the program's own name.
    ASSERT_TRUE(child.start(script, {"record", "a b", "$(touch x); rm", "*", ""}, work));
    EXPECT_TRUE(child.wait(10000));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(read_file(work + "/args"), "[a b]\n[$(touch x); rm]\n[*]\n[]\n");
    EXPECT_EQ(read_file(work + "/where"), work + "\n");
    EXPECT_EQ(read_file(work + "/out"), "/dev/null\n");
    EXPECT_EQ(read_file(work + "/err"), "/dev/null\n");
    // Had a shell expanded "$(touch x)", the file x would exist.
    EXPECT_FALSE(std::filesystem::exists(work + "/x"));
}

TEST(ChildProcess, AMissingProgramCannotBeStarted) {
    TempDir dir;
    ChildProcess child;
    EXPECT_FALSE(child.start(dir.file("absent"), {"absent"}));
    write_file(dir.file("data"), "x");
    // A data file without execute permission cannot be started either.
    EXPECT_FALSE(child.start(dir.file("data"), {"data"}));
    EXPECT_FALSE(child.running());
}

TEST(ChildProcess, TheWaitEndsAtItsLimitAndTheProgramGoesOn) {
    TempDir dir;
    const std::string script = dir.file("slow");
    write_file(script, "#!/bin/sh\nsleep 1\ntouch \"$1\"\n", true);
    const std::string marker = dir.file("finished");
    int ticks = 0;
    auto started = std::chrono::steady_clock::now();
    {
        ChildProcess child;
        ASSERT_TRUE(child.start(script, {"slow", marker}));
        // The wait gives up after 100 ms, calling the callback while it waits, and returns false
        // because the script is still sleeping.
        EXPECT_FALSE(child.wait(100, [&] { ++ticks; }));
        EXPECT_TRUE(child.running());
    }
    // Taking under 900 ms shows that destruction did not wait out the one-second sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(appears_within(marker, std::chrono::seconds(10)));
}

TEST(TempDirectory, FromTmpdirOrSlashTmpWithATrailingSlash) {
    const char* saved = std::getenv("TMPDIR");
    std::string old = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(temp_directory(), "/var/tmp/");
    setenv("TMPDIR", "/x/", 1);
    EXPECT_EQ(temp_directory(), "/x/");
    // An empty TMPDIR counts as unset, so /tmp/ is used.
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(temp_directory(), "/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(temp_directory(), "/tmp/");
    // TMPDIR is set again only if it was set before; otherwise the unset above stands.
    if (saved) setenv("TMPDIR", old.c_str(), 1);
}

TEST(CopyFileOver, ReplacesAnExistingFile) {
    TempDir dir;
    write_file(dir.file("from"), "new");
    write_file(dir.file("to"), "older and longer");
    EXPECT_TRUE(copy_file_over(dir.file("from"), dir.file("to")));
    EXPECT_EQ(read_file(dir.file("to")), "new");
    EXPECT_TRUE(copy_file_over(dir.file("from"), dir.file("fresh")));
    EXPECT_EQ(read_file(dir.file("fresh")), "new");
    EXPECT_FALSE(copy_file_over(dir.file("absent"), dir.file("to")));
    EXPECT_FALSE(copy_file_over(dir.file("from"), dir.file("no/such/dir/to")));
    // The failed copies left the destination with its earlier contents.
    EXPECT_EQ(read_file(dir.file("to")), "new");
    // A FIFO as the source is refused at once rather than waited on.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(copy_file_over(dir.file("fifo"), dir.file("to")));
    EXPECT_EQ(read_file(dir.file("to")), "new");
}
