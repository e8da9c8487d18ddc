#include "platform/bus_folder.h"

#include "platform/ipc_name.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kNamespaceLimit = 64;

bool plain_name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string refusal(const std::string& path, const char* why) {
    return "窗口总线的文件夹 \"" + path + "\" " + why + "，不能使用";
}

// Why a folder opened for the bus is not private to us; nullptr when it is.
const char* not_private(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return "不是文件夹";
    if (st.st_uid != geteuid()) return "属于其他用户";
    if (st.st_mode & 077) return "其他用户也能进入（权限应为 0700）";
    return nullptr;
}

// Opens name beneath the folder dir as a folder, never through a link.
int open_folder_at(int dir, const char* name) {
    return openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens (making it, mode 0700, when missing) the private folder name beneath
// dir, whose path is path; -1 with the problem set when it cannot be used.
int private_folder_at(int dir, const std::string& name, const std::string& path, bool make,
                      std::string& problem) {
    int fd = -1;
    // The last window of a namespace removes its folder: one made a moment
    // ago may be gone again, and is made once more.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        if (make && mkdirat(dir, name.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = refusal(path, "无法建立");
            return -1;
        }
        fd = open_folder_at(dir, name.c_str());
        if (fd < 0 && (!make || errno != ENOENT)) break;
    }
    if (fd < 0 && !make && errno == ENOENT) return -1; // not there: no problem
    if (fd < 0) {
        problem =
            refusal(path, errno == ELOOP || errno == ENOTDIR ? "是链接或不是文件夹" : "无法打开");
        return -1;
    }
    if (const char* why = not_private(fd)) {
        ::close(fd);
        problem = refusal(path, why);
        return -1;
    }
    return fd;
}

// $XDG_RUNTIME_DIR as the desktop promises it: an absolute path to a folder of
// ours that nobody else may enter. Anything else and we use the fallback.
int usable_runtime_dir(const char* runtime_dir) {
    if (!runtime_dir || runtime_dir[0] != '/') return -1;
    int fd = open(runtime_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && (not_private(fd) || faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// The fallback's parent (the shared /tmp): ours or the system's, and when
// others may write in it, sticky, so that nobody can move our folder away.
int usable_parent(const std::string& parent, std::string& problem) {
    int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || (st.st_uid != 0 && st.st_uid != geteuid()) ||
        ((st.st_mode & 022) && !(st.st_mode & S_ISVTX))) {
        if (fd >= 0) ::close(fd);
        problem = refusal(parent, "不安全");
        return -1;
    }
    return fd;
}

// "quillo-UID" in the shared parent. Peers of the same user must find the
// same folder, so its name is fixed; it is made under a random name
// (mkdtemp) and moved into place without replacing anything, so that it
// never exists with another mode or owner than ours. One that is there
// already is used only when it is ours and private: a squatter's is refused.
int fallback_folder(int parent_fd, const std::string& parent, std::string& path, bool make,
                    std::string& problem) {
    const std::string name = "quillo-" + std::to_string(geteuid());
    path = parent + "/" + name;
    int fd = open_folder_at(parent_fd, name.c_str());
    if (fd < 0 && errno == ENOENT && !make) return -1;
    if (fd < 0 && errno == ENOENT) {
        std::string pattern = path + ".XXXXXX";
        if (!mkdtemp(pattern.data())) {
            problem = refusal(path, "无法建立");
            return -1;
        }
        const char* made = pattern.c_str() + parent.size() + 1;
        int moved = renameat2(parent_fd, made, parent_fd, name.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) // a file system without it
            moved = renameat(parent_fd, made, parent_fd, name.c_str());
        if (moved != 0) unlinkat(parent_fd, made, AT_REMOVEDIR); // another made it first
        fd = open_folder_at(parent_fd, name.c_str());
    }
    if (fd < 0) {
        problem =
            refusal(path, errno == ELOOP || errno == ENOTDIR ? "是链接或不是文件夹" : "无法打开");
        return -1;
    }
    if (const char* why = not_private(fd)) {
        ::close(fd);
        problem = refusal(path, why);
        return -1;
    }
    return fd;
}

} // namespace

std::string bus_namespace_name(const char* space) {
    const std::string original = space ? space : "";
    if (original.empty()) return "default";
    std::string name;
    for (unsigned char c : original)
        name += plain_name_char(c) ? char(c) : '_';
    if (name[0] == '.') name[0] = '_'; // never "." or "..", nor hidden
    if (name == original && name.size() <= kNamespaceLimit) return name;
    // A readable head and a hash of the whole: "a/b" and "a_b" stay apart.
    const std::string hash = ipc_hash(original);
    return name.substr(0, kNamespaceLimit - hash.size() - 1) + "-" + hash;
}

BusFolder bus_folder_in(const char* runtime_dir, const std::string& fallback_parent,
                        const char* space, bool make) {
    BusFolder result;
    std::string base;
    Fd base_fd;
    Fd runtime(usable_runtime_dir(runtime_dir));
    if (runtime.get() >= 0) {
        base = std::string(runtime_dir) + "/quillo";
        base_fd.reset(private_folder_at(runtime.get(), "quillo", base, make, result.problem));
    } else {
        Fd parent(usable_parent(fallback_parent, result.problem));
        if (parent.get() >= 0)
            base_fd.reset(
                fallback_folder(parent.get(), fallback_parent, base, make, result.problem));
    }
    if (base_fd.get() < 0) return result;
    const std::string name = bus_namespace_name(space);
    const std::string path = base + "/" + name;
    Fd folder(private_folder_at(base_fd.get(), name, path, make, result.problem));
    if (folder.get() >= 0) result.path = path;
    return result;
}

BusFolder bus_folder(bool make) {
    return bus_folder_in(std::getenv("XDG_RUNTIME_DIR"), "/tmp", std::getenv("QUILLO_NAMESPACE"),
                         make);
}
