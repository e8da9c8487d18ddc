/*
 * Locates the per-user data folder and the installed template folder, then fills the user folder
 * with whatever template files it lacks. Paths come from environment variables or the password
 * database, and only absolute ones are taken; an empty string means unknown and makes
 * provide_user_copy fail. copy_missing walks the template recursively, making directories and
 * handing each absent regular file to copy_new_file, which publishes it with link() so that
 * nothing already present is replaced.
 */
#include "platform/user_data.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
const char* const SUITE_FOLDER = "quillo";
// What marks a template folder: the simulator's settings file.
const char* const TEMPLATE_MARK = "sim/Sim.ini";

std::string home_directory() {
    const char* home = std::getenv("HOME");
    // A relative or empty $HOME is ignored in favour of the password database.
    if (home && is_absolute_path(home)) return home;
    // The buffer holds the strings of the passwd entry; if it is too small, getpwuid_r fails and
    // the result is empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && is_absolute_path(found->pw_dir))
        return found->pw_dir;
    return {};
}

bool make_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat info {};
    // An existing path counts as success only when it is a directory; a file in the way gives
    // false.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes the copy under a temporary name beside the destination, then links it
// in: link() never replaces a file, so a file made meanwhile by another run, or
// one the user keeps, wins, and no half-written file is ever seen under its name.
bool copy_new_file(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    fstat(in, &info);
    // mkostemp replaces the six X's in place, so temp then holds the real temporary name.
    std::string temp = to + ".XXXXXX";
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    // Keeps the source permission bits plus owner write, so a read-only template gives the user an
    // editable file.
    bool ok = fchmod(out, (info.st_mode & 0777) | S_IWUSR) == 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // Short writes resume at done; a zero or failed write ends the copy with ok false.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t written = write(out, buffer + done, size_t(n - done));
            if (written < 0 && errno == EINTR) continue;
            ok = written > 0;
            if (ok) done += written;
        }
    }
    close(in);
    // close can report a delayed write error, so its result counts too.
    ok = close(out) == 0 && ok;
    // EEXIST means another file took the name first, which counts as success; the temporary is
    // removed in every case.
    if (ok && link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST) ok = false;
    unlink(temp.c_str());
    return ok;
}

bool copy_missing(const fs::path& from, const fs::path& to) {
    if (!make_directory(to.string())) return false;
    bool ok = true;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        const fs::path target = to / entry.path().filename();
        // symlink_status does not follow links, so symlinks and other special entries are neither
        // entered nor copied.
        const fs::file_type type = entry.symlink_status(error).type();
        if (type == fs::file_type::directory) {
            // Failures are collected rather than stopping the walk, so one bad entry does not keep
            // the rest from being copied.
            ok = copy_missing(entry.path(), target) && ok;
        } else if (type == fs::file_type::regular) {
            struct stat info {};
            // lstat sees any existing entry, even a dangling link, and leaves it untouched.
            if (lstat(target.c_str(), &info) == 0) continue; // kept as it is
            ok = copy_new_file(entry.path().string(), target.string()) && ok;
        }
    }
    return ok && !error;
}
} // namespace

std::string user_data_home() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && is_absolute_path(data_home)) return data_home;
    std::string home = home_directory();
    return home.empty() ? std::string() : join_path(home, ".local/share");
}

std::string user_data_folder() {
    std::string home = user_data_home();
    return home.empty() ? std::string() : join_path(home, SUITE_FOLDER);
}

std::string installed_template_folder(std::string_view up_to_prefix) {
    std::string directory = executable_directory();
    if (directory.empty()) return {};
    std::error_code error;
    fs::path folder = fs::weakly_canonical(
        fs::path(directory) / fs::path(up_to_prefix) / "share" / SUITE_FOLDER, error);
    // Empty unless the marker sim/Sim.ini is a regular file inside the resolved folder.
    if (error || !fs::is_regular_file(folder / TEMPLATE_MARK, error)) return {};
    return folder.string();
}

bool provide_user_copy(const std::string& template_folder, const std::string& destination) {
    if (template_folder.empty() || destination.empty()) return false;
    // The parents (~/.local/share) may not exist yet for a new user.
    std::error_code error;
    // Errors here are ignored; if the parent is still missing, make_directory in copy_missing
    // fails and the result is false.
    fs::create_directories(fs::path(destination).parent_path(), error);
    return copy_missing(template_folder, destination);
}
