/*
 * Checks read_error_file, which reports whether an error file is absent, readable or ignored and,
 * when readable, gives its bytes and whether they were cut. Only a plain file owned by the given
 * user is read: links, dangling links, directories and FIFOs are ignored. A read stops at a limit,
 * by default SHOWN_ERROR_BYTES, and never ends halfway through a GB2312 character.
 */
#include "ventra/error_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ventra/tests/build_fixture.h"

using namespace build_fixture;

TEST(ErrorFile, OnlyAPlainFileOfTheUserIsRead) {
    TempDir dir;
    const uid_t me = geteuid();
    // A missing file is absent, a state kept apart from ignored.
    EXPECT_EQ(read_error_file(dir.file("compiler.err"), me).state, ErrorFileState::absent);

    write_file(dir.file("compiler.err"), "\xb4\xed\xce\xf3\r\n");
    ErrorFile file = read_error_file(dir.file("compiler.err"), me);
    EXPECT_EQ(file.state, ErrorFileState::readable);
    EXPECT_EQ(file.text, "\xb4\xed\xce\xf3\r\n");

    // The same file checked against another user id is ignored, not read.
    EXPECT_EQ(read_error_file(dir.file("compiler.err"), me + 1).state, ErrorFileState::ignored);

    std::filesystem::create_symlink(dir.file("compiler.err"), dir.file("linked.err"));
    // A link is ignored even when it names the user's own readable file.
    EXPECT_EQ(read_error_file(dir.file("linked.err"), me).state, ErrorFileState::ignored);
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling.err"));
    EXPECT_EQ(read_error_file(dir.file("dangling.err"), me).state, ErrorFileState::ignored);

    std::filesystem::create_directory(dir.file("directory.err"));
    EXPECT_EQ(read_error_file(dir.file("directory.err"), me).state, ErrorFileState::ignored);
    ASSERT_EQ(mkfifo(dir.file("fifo.err").c_str(), 0600), 0);
    EXPECT_EQ(read_error_file(dir.file("fifo.err"), me).state, ErrorFileState::ignored);
}

// Only what can be shown is read: a longer file gives its first bytes, ended on
// a whole GB2312 character, and says it was cut. A 300 MB file (sparse here)
// costs no more than a short one.
TEST(ErrorFile, ALongFileIsReadOnlyAsFarAsItIsShown) {
    TempDir dir;
    const uid_t me = geteuid();
    const struct {
        const char* text;
        size_t limit;
        const char* shown;
        bool cut;
    } cases[] = {
        {"abcdef", 6, "abcdef", false},
        {"abcdefg", 6, "abcdef", true},
        {"abcd\xb4\xed\xce\xf3", 6, "abcd\xb4\xed", true},
        {"abcde\xb4\xed\xce\xf3", 6, "abcde", true}, // not half a character
    };
    // In the last case a limit of 6 ends after "abcde" and the first byte of a character; that
    // lone byte is dropped, so 5 bytes are shown and cut is true.
    for (const auto& c : cases) {
        write_file(dir.file("compiler.err"), c.text);
        ErrorFile file = read_error_file(dir.file("compiler.err"), me, c.limit);
        EXPECT_EQ(file.state, ErrorFileState::readable) << c.text;
        EXPECT_EQ(file.text, c.shown) << c.text;
        EXPECT_EQ(file.cut, c.cut) << c.text;
    }
    write_file(dir.file("huge.err"), "");
    // 300u << 20 is 300 MiB; the default limit still returns exactly SHOWN_ERROR_BYTES.
    std::filesystem::resize_file(dir.file("huge.err"), 300u << 20);
    ErrorFile huge = read_error_file(dir.file("huge.err"), me);
    EXPECT_EQ(huge.state, ErrorFileState::readable);
    EXPECT_EQ(huge.text.size(), SHOWN_ERROR_BYTES);
    EXPECT_TRUE(huge.cut);
}

TEST(ErrorFile, AFileOwnedBySomeoneElseIsNotRead) {
    // Giving a file to another owner needs root, so other users skip this test.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    write_file(dir.file("linker.err"), "planted");
    ASSERT_EQ(chown(dir.file("linker.err").c_str(), 4321, 4321), 0);
    EXPECT_EQ(read_error_file(dir.file("linker.err"), geteuid()).state, ErrorFileState::ignored);
}
