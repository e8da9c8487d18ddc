/*
 * Tests saving a file by way of a temporary beside its target. save_whole_file and ReplacingFile
 * follow symbolic links to the real file, keep its mode and create it when absent, but refuse
 * directories, FIFOs and devices with not_a_file. Each table case prepares a fresh TempDir, saves
 * "new" to "save", runs its own check and confirms no temporary is left. Further tests show
 * find_save_target refusing devices and descriptor links, and a dropped ReplacingFile keeping the
 * old contents.
 */
#include "platform/byte_file.h"
#include "platform/replacing_file.h"
#include "platform/testing/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

mode_t mode_of(const std::string& path) {
    struct stat status;
    // Keeps the permission and special bits, and gives 0 when the path cannot be stat'ed.
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
    struct stat status;
    // lstat looks at the link itself, not at what it points to.
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

void plain(const std::string& path, const char* text, mode_t mode) {
    ASSERT_TRUE(write_whole_file(path, text, std::strlen(text)));
    // chmod after the write sets the exact mode, whatever the umask.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The names in a directory, the temporary files of a save among them.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// One row of the save table.
struct SaveCase {
    const char* what;
    // Makes "save" (and what it leads to) in the directory.
    std::function<void(const TempDir&)> prepare;
    SaveError expected;
    // What must hold afterwards.
    std::function<void(const TempDir&)> check;
};
} // namespace

TEST(ReplacingFile, SavesPlainFilesThroughLinksAndRefusesEverythingElse) {
    // With umask 022 a newly created file is 0644, as the missing-file case expects; the old mask
    // is put back at the end.
    const mode_t mask = umask(022);
    const SaveCase cases[] = {
        {"plain file keeps its mode", [](const TempDir& d) { plain(d.file("save"), "old", 0640); },
         SaveError::none,
         [](const TempDir& d) {
             EXPECT_EQ(contents(d.file("save")), "new");
             EXPECT_EQ(mode_of(d.file("save")), 0640u);
         }},
        {"missing file is created", [](const TempDir&) {}, SaveError::none,
         [](const TempDir& d) {
             EXPECT_EQ(contents(d.file("save")), "new");
             EXPECT_EQ(mode_of(d.file("save")), 0644u);
         }},
        {"link to a file in another folder",
         [](const TempDir& d) {
             fs::create_directory(d.file("real"));
             plain(d.file("real/lib"), "old", 0600);
             // A relative link target resolves against the link's own folder, so the save must
             // write real/lib and not a file named after the link.
             fs::create_symlink("real/lib", d.file("save"));
         },
         SaveError::none,
         [](const TempDir& d) {
             EXPECT_TRUE(is_link(d.file("save")));
             EXPECT_EQ(fs::read_symlink(d.file("save")), "real/lib");
             EXPECT_EQ(contents(d.file("real/lib")), "new");
             EXPECT_EQ(mode_of(d.file("real/lib")), 0600u);
             // The temporary is made in the target's folder, so it must be gone from there as
             // well.
             EXPECT_EQ(names_in(d.file("real")), std::set<std::string>{"lib"});
         }},
        {"chain of links, one absolute",
         [](const TempDir& d) {
             fs::create_directory(d.file("a"));
             plain(d.file("a/lib"), "old", 0664);
             // The absolute link in the middle of the chain shows that each hop is followed,
             // whether relative or absolute.
             fs::create_symlink(d.file("a/lib"), d.file("a/middle"));
             fs::create_symlink("a/middle", d.file("save"));
         },
         SaveError::none,
         [](const TempDir& d) {
             EXPECT_TRUE(is_link(d.file("save")));
             EXPECT_TRUE(is_link(d.file("a/middle")));
             EXPECT_EQ(contents(d.file("a/lib")), "new");
             EXPECT_EQ(mode_of(d.file("a/lib")), 0664u);
         }},
        // What the link names is made, as a shell's redirection makes it.
        {"dangling link", [](const TempDir& d) { fs::create_symlink("later", d.file("save")); },
         SaveError::none,
         [](const TempDir& d) {
             EXPECT_TRUE(is_link(d.file("save")));
             EXPECT_EQ(contents(d.file("later")), "new");
         }},
        {"link to a directory",
         [](const TempDir& d) {
             fs::create_directory(d.file("dir"));
             fs::create_symlink("dir", d.file("save"));
         },
         SaveError::not_a_file,
         [](const TempDir& d) {
             EXPECT_TRUE(is_link(d.file("save")));
             EXPECT_TRUE(fs::is_empty(d.file("dir")));
         }},
        {"directory", [](const TempDir& d) { fs::create_directory(d.file("save")); },
         SaveError::not_a_file,
         [](const TempDir& d) { EXPECT_TRUE(fs::is_empty(d.file("save"))); }},
        // Opening a FIFO to write would wait for a reader for ever.
        {"FIFO", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.file("save").c_str(), 0600), 0); },
         SaveError::not_a_file, [](const TempDir& d) { EXPECT_TRUE(fs::is_fifo(d.file("save"))); }},
        {"link to a device, as /dev/stdout is",
         [](const TempDir& d) { fs::create_symlink("/dev/null", d.file("save")); },
         SaveError::not_a_file,
         [](const TempDir& d) {
             EXPECT_TRUE(is_link(d.file("save")));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"links that go round",
         [](const TempDir& d) {
             fs::create_symlink("other", d.file("save"));
             // The two links point at each other, so resolving never reaches a file and the save
             // cannot write.
             fs::create_symlink("save", d.file("other"));
         },
         SaveError::cannot_write, [](const TempDir&) {}},
        {"folder that does not exist",
         [](const TempDir& d) { fs::create_symlink("no/lib", d.file("save")); },
         SaveError::cannot_write, [](const TempDir&) {}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        const std::set<std::string> before = names_in(dir.path());
        // Three bytes, "new", are saved through the path named "save", whatever that is in each
        // case.
        EXPECT_EQ(save_whole_file(dir.file("save"), "new", 3), c.expected);
        c.check(dir);
        // Nothing is left beside the file but what the save made.
        std::set<std::string> after = names_in(dir.path());
        // The target of a dangling link is the one name a save may add.
        after.erase("later");
        // A folder that was empty before means the save created the file itself.
        EXPECT_EQ(after, before.empty() ? std::set<std::string>{"save"} : before);
    }
    umask(mask);
}

TEST(ReplacingFile, DeviceItselfIsRefusedUntouched) {
    std::string target;
    // find_save_target reports where a save would go and refuses before anything is written.
    EXPECT_EQ(find_save_target("/dev/null", target), SaveError::not_a_file);
    // The process's own streams, whatever they are open on (a file here), are
    // no file to be replaced.
    TempDir dir;
    FILE* stream = std::fopen(dir.file("log").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // The descriptor number reaches the open log file through the /dev/fd and /proc/self/fd links.
    const std::string descriptor = std::to_string(fileno(stream));
    for (const std::string& name :
         {"/dev/fd/" + descriptor, "/proc/self/fd/" + descriptor, std::string("/dev/stdout")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find_save_target(name, target), SaveError::not_a_file);
    }
    std::fclose(stream);
    ReplacingFile file;
    // Opening for replacement is refused the same way, and /dev/null is still a character device
    // afterwards.
    EXPECT_FALSE(file.open("/dev/null"));
    EXPECT_EQ(file.error(), SaveError::not_a_file);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplacingFile, FailedOrDroppedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("lib");
    plain(path, "old", 0644);
    {
        ReplacingFile file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.write("half", 4));
    }
    // The ReplacingFile went out of scope without finishing, so the old contents remain and its
    // temporary has been removed.
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"lib"});
}
