/*
 * Locates the user's data folder from XDG_DATA_HOME or HOME, then fills it from an installed
 * template. The first call copies every folder and file; a later call brings back only missing
 * pieces and never overwrites the user's changes. ScopedEnv sets an environment variable for one
 * scope and restores its earlier value, or its absence, when destroyed.
 */
#include "platform/user_data.h"

#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // An empty optional leaves the variable unset for the scope.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // The old value is copied now, because setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Points at the caller's string, which must outlive this object; every use here passes a
    // literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(UserData, DataHomeFollowsXdgWhenAbsolute) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    } cases[] = {
        {"/data/home", "/data/home"},
        {"relative/share", "/home/u/.local/share"}, // not absolute: ignored
        {"", "/home/u/.local/share"},
        {std::nullopt, "/home/u/.local/share"},
    };
    // HOME is fixed so each fallback is predictable: only an absolute XDG_DATA_HOME is used, and a
    // relative, empty or unset one gives HOME plus .local/share.
    ScopedEnv home("HOME", "/home/u");
    for (const Case& c : cases) {
        // Declared inside the loop, so each case restores the variable before the next case sets
        // it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(user_data_home(), c.expected) << c.xdg.value_or("(unset)");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    // The program's folder is quillo beneath the data home.
    EXPECT_EQ(user_data_folder(), "/data/home/quillo");
}

TEST(UserData, BuildTreeHasNoInstalledTemplate) {
    // From the build tree's parent folder, no installed template is found.
    EXPECT_EQ(installed_template_folder(".."), "");
}

TEST(UserData, FirstUseCopiesTheTemplateAndLaterUsesKeepTheCopy) {
    TempDir root;
    const fs::path from = root.file("share/quillo");
    fs::create_directories(from / "sim/Quillo");
    fs::create_directories(from / "sim/simvm");
    write_text(from / "sim/Sim.ini", "[LCD]\nwidth=320\n");
    write_text(from / "sim/Quillo/test.bin", "ZQE");
    // Installed files are read-only; the user's copies must not be.
    fs::permissions(from / "sim/Sim.ini", fs::perms::owner_read | fs::perms::group_read);
    const fs::path to = root.file("home/.local/share/quillo");

    ASSERT_TRUE(provide_user_copy(from.string(), to.string()));
    EXPECT_EQ(read_text(to / "sim/Sim.ini"), "[LCD]\nwidth=320\n");
    EXPECT_EQ(read_text(to / "sim/Quillo/test.bin"), "ZQE");
    EXPECT_TRUE(fs::is_directory(to / "sim/simvm"));
    EXPECT_TRUE((fs::status(to / "sim/Sim.ini").permissions() & fs::perms::owner_write) !=
                fs::perms::none);

    // The user changes the settings, adds data and removes the demo.
    write_text(to / "sim/Sim.ini", "[LCD]\nwidth=240\n");
    write_text(to / "sim/Quillo/data.dat", "mine");
    fs::remove(to / "sim/Quillo/test.bin");
    // A later template (an upgrade) must not replace what the user has.
    fs::permissions(from / "sim/Sim.ini", fs::perms::owner_all);
    write_text(from / "sim/Sim.ini", "[LCD]\nwidth=999\n");

    ASSERT_TRUE(provide_user_copy(from.string(), to.string()));
    EXPECT_EQ(read_text(to / "sim/Sim.ini"), "[LCD]\nwidth=240\n");
    EXPECT_EQ(read_text(to / "sim/Quillo/data.dat"), "mine");
    // The user deleted test.bin, but it is copied back, while Sim.ini keeps the user's width=240.
    EXPECT_EQ(read_text(to / "sim/Quillo/test.bin"), "ZQE"); // a missing piece comes back
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        (void)entry;
        ++entries;
    }
    // The six entries are sim, its Quillo and simvm folders, Sim.ini, test.bin and data.dat, so
    // any leftover temporary would raise the count.
    EXPECT_EQ(entries, 6u) << "no temporary files are left behind";
}

TEST(UserData, MissingTemplateOrPlaceFails) {
    TempDir root;
    EXPECT_FALSE(provide_user_copy(root.file("none"), root.file("copy")));
    // An empty template path fails just as a missing one does.
    EXPECT_FALSE(provide_user_copy("", root.file("copy")));
    fs::create_directories(root.file("t/sim"));
    write_text(root.file("blocked"), "a file where the folder should be");
    // A file where the destination folder should be stops the copy.
    EXPECT_FALSE(provide_user_copy(root.file("t"), root.file("blocked")));
}
