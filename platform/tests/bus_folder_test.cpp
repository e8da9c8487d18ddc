/*
 * Tests how bus folders are chosen and guarded. Namespace names must turn into short, distinct
 * folder names, and a private runtime folder must be used. Peers without one must meet in a
 * per-user folder beneath a shared sticky parent. Any folder on the way that is a link, a file,
 * open to others or another user's must be refused with a problem text, and a refused folder must
 * also make window creation and lookup fail. Each test builds its folders under fresh temporary
 * directories.
 */
#include "platform/bus_folder.h"
#include "platform/testing/temp_dir.h"
#include "platform/window_bus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private folder of ours, not a link.
void ExpectPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat, so a link in place of the folder fails the directory check instead of being followed.
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    EXPECT_EQ(st.st_uid, geteuid()) << path;
    // Exactly 0700: group and others get nothing, and no extra bits are set.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
}

uid_t NobodyUid() {
    const passwd* nobody = getpwnam("nobody");
    // uid_t(-1) when no such account exists; the tests that need another user then skip that part.
    return nobody ? nobody->pw_uid : uid_t(-1);
}

TEST(BusFolderTest, NamespacesBecomeOneSafeFolderNameEach) {
    // Far longer than the 64-byte limit checked below, so the name must be shortened and still
    // stay distinct.
    const std::string long_name(300, 'n');
    const char* spaces[] = {
        "plain-1.x", "a/b",     "a_b",        "..",           ".",
        "../../etc", ".hidden", "with space", "\xe4\xb8\xad", long_name.c_str()};
    std::set<std::string> made;
    for (const char* space : spaces) {
        std::string name = bus_namespace_name(space);
        SCOPED_TRACE(space);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 64u);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name[0], '.');
        // insert returns false for a name already made, so two spaces mapping to one folder fail
        // here.
        EXPECT_TRUE(made.insert(name).second) << name; // no two alike
    }
    EXPECT_EQ(bus_namespace_name("plain-1.x"), "plain-1.x");
    // A null or empty namespace falls back to the same "default" name.
    EXPECT_EQ(bus_namespace_name(nullptr), "default");
    EXPECT_EQ(bus_namespace_name(""), "default");
}

TEST(BusFolderTest, TheRuntimeFolderIsUsedWhenItIsPrivate) {
    // mkdtemp makes it 0700 and owned by us, so it qualifies as a private runtime folder.
    TempDir runtime; // 0700, ours
    // Looking for windows makes nothing, and finds no fault in what is
    // missing: neither the bus folder nor the namespace's.
    TempDir shared;
    // 01777 makes the shared parent writable by all with the sticky bit, as /tmp is.
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
    // Once with the runtime folder and once without it, so both the runtime path and the fallback
    // are checked; each twice, so a repeated lookup also makes nothing.
    for (const char* runtime_dir : {runtime.path().c_str(), (const char*)nullptr}) {
        for (int round = 0; round < 2; ++round) {
            BusFolder missing = bus_folder_in(runtime_dir, shared.path(), "space", false);
            EXPECT_EQ(missing.path, "");
            EXPECT_EQ(missing.problem, "");
            // A normal call creates "other", so the runtime folder exists while "space" must still
            // be absent.
            ASSERT_EQ(bus_folder_in(runtime_dir, shared.path(), "other").problem, "");
        }
    }
    EXPECT_NE(access((runtime.path() + "/quillo/space").c_str(), F_OK), 0);
    // Removed so the next call has to make the whole chain again.
    std::filesystem::remove_all(runtime.path() + "/quillo");
    // A shared parent that does not exist proves the runtime folder alone is used.
    BusFolder folder = bus_folder_in(runtime.path().c_str(), "/nonexistent", "space");
    EXPECT_EQ(folder.path, runtime.path() + "/quillo/space");
    ExpectPrivateFolder(runtime.path() + "/quillo");
    ExpectPrivateFolder(folder.path);
    // A second call finds the folders it made and returns the same path.
    EXPECT_EQ(bus_folder_in(runtime.path().c_str(), "/nonexistent", "space").path, folder.path);
}

// Without a usable runtime folder every peer of the user meets in the same
// private folder beneath the shared temporary one.
TEST(BusFolderTest, WithoutAUsableRuntimeFolderPeersMeetInTheSameFallback) {
    TempDir shared, open_runtime, foreign_runtime;
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0); // as /tmp is
    // 0755 leaves the runtime folder readable by others, so it is not private.
    ASSERT_EQ(chmod(open_runtime.path().c_str(), 0755), 0);
    const std::string expected = shared.path() + "/quillo-" + std::to_string(geteuid()) + "/space";
    // An unset, a relative, a missing and an open runtime folder must each fall back.
    std::vector<std::string> runtimes = {"", "relative/path", "/nonexistent/run",
                                         open_runtime.path()};
    // Changing the owner to another user needs root, so the foreign case is only added then.
    if (geteuid() == 0 && NobodyUid() != uid_t(-1)) {
        ASSERT_EQ(chown(foreign_runtime.path().c_str(), NobodyUid(), gid_t(-1)), 0);
        runtimes.push_back(foreign_runtime.path());
    }
    for (const std::string& runtime : runtimes) {
        SCOPED_TRACE(runtime);
        BusFolder folder =
            bus_folder_in(runtime.empty() ? nullptr : runtime.c_str(), shared.path(), "space");
        EXPECT_EQ(folder.path, expected) << folder.problem;
    }
    ExpectPrivateFolder(shared.path() + "/quillo-" + std::to_string(geteuid()));
    ExpectPrivateFolder(expected);
    // Nothing left of the making under a random name.
    size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(shared.path()))
        ++entries;
    // Only the per-user folder remains in the shared parent: no temporary entry was left behind.
    EXPECT_EQ(entries, 1u);

    // The environment's own: /tmp when XDG_RUNTIME_DIR is unset.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string saved_value = saved ? saved : "";
    // bus_folder reads the environment, so the variable is cleared here and restored right after
    // the call.
    unsetenv("XDG_RUNTIME_DIR");
    BusFolder from_environment = bus_folder();
    if (saved) setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
    // rfind at position 0 tests for a prefix: the path must begin with the per-user folder under
    // /tmp.
    EXPECT_EQ(from_environment.path.rfind("/tmp/quillo-" + std::to_string(geteuid()) + "/", 0), 0u)
        << from_environment.path << from_environment.problem;
}

// A folder on the way that is a link, not a folder, open to others or
// another user's is refused, not used, followed or repaired.
TEST(BusFolderTest, FoldersThatAreNotPrivateAreRefused) {
    // The per-user fallback folder's name, as the earlier test expects it.
    const std::string own = "quillo-" + std::to_string(geteuid());
    struct Case {
        const char* what;
        std::function<void(const std::string& shared, const std::string& runtime)> spoil;
        bool in_runtime; // the runtime folder is given (else the fallback is used)
    };
    const std::vector<Case> cases = {
        {"fallback open to others",
         [&](const std::string& shared, const std::string&) {
             mkdir((shared + "/" + own).c_str(), 0700);
             // mkdir's mode is cut by the umask, so chmod sets the exact mode the case needs.
             chmod((shared + "/" + own).c_str(), 0755);
         },
         false},
        {"fallback a link to a private folder",
         [&](const std::string& shared, const std::string& runtime) {
             (void)!symlink(runtime.c_str(), (shared + "/" + own).c_str());
         },
         false},
        {"fallback a file",
         [&](const std::string& shared, const std::string&) {
             // A plain file takes the place where the per-user folder belongs.
             close(open((shared + "/" + own).c_str(), O_CREAT | O_WRONLY, 0600));
         },
         false},
        {"shared parent writable by all, not sticky",
         [&](const std::string& shared, const std::string&) { chmod(shared.c_str(), 0777); },
         false},
        {"namespace folder open to others",
         [&](const std::string& shared, const std::string&) {
             mkdir((shared + "/" + own).c_str(), 0700);
             mkdir((shared + "/" + own + "/space").c_str(), 0777);
             // chmod after mkdir again, so the umask cannot narrow 0777.
             chmod((shared + "/" + own + "/space").c_str(), 0777);
         },
         false},
        {"runtime's quillo open to others",
         [&](const std::string&, const std::string& runtime) {
             mkdir((runtime + "/quillo").c_str(), 0755);
             // chmod after mkdir, so the runtime folder's subfolder is certainly 0755.
             chmod((runtime + "/quillo").c_str(), 0755);
         },
         true},
        {"runtime's quillo a link",
         [&](const std::string& shared, const std::string& runtime) {
             (void)!symlink(shared.c_str(), (runtime + "/quillo").c_str());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh directories for each case, so no spoiled state carries over.
        TempDir shared, runtime;
        ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
        c.spoil(shared.path(), runtime.path());
        BusFolder folder =
            bus_folder_in(c.in_runtime ? runtime.path().c_str() : nullptr, shared.path(), "space");
        EXPECT_EQ(folder.path, "");
        // Refusal means no path and a non-empty problem text.
        EXPECT_NE(folder.problem, "");
    }

    // Making a folder owned by another user needs root and an account named nobody.
    if (geteuid() != 0 || NobodyUid() == uid_t(-1))
        GTEST_SKIP() << "needs root to make a folder of another user";
    // A squatter's folder in the shared parent, made before our first run.
    TempDir shared;
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
    const std::string squatted = shared.path() + "/" + own;
    ASSERT_EQ(mkdir(squatted.c_str(), 0700), 0);
    ASSERT_EQ(chown(squatted.c_str(), NobodyUid(), gid_t(-1)), 0);
    BusFolder folder = bus_folder_in(nullptr, shared.path(), "space");
    EXPECT_EQ(folder.path, "");
    // The problem text names the squatted folder.
    EXPECT_NE(folder.problem.find(squatted), std::string::npos) << folder.problem;
}

// Where the bus folder is refused, windows can neither open nor be found.
TEST(BusFolderTest, ARefusedFolderOpensNoWindow) {
    TempDir runtime;
    // A runtime subfolder open to others, refused as in the earlier case.
    ASSERT_EQ(mkdir((runtime.path() + "/quillo").c_str(), 0755), 0);
    ASSERT_EQ(chmod((runtime.path() + "/quillo").c_str(), 0755), 0);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string saved_value = saved ? saved : "";
    // The window calls read the environment, so the runtime folder is passed through
    // XDG_RUNTIME_DIR and restored or unset afterwards.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    WindowEndpoint window;
    EXPECT_FALSE(window.create("TestClass", "Test"));
    // With the folder refused, lookup must also come back invalid rather than find anything.
    EXPECT_FALSE(find_window("TestClass", "Test").valid());
    if (saved)
        setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
