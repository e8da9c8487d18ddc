/*
 * Saves a file by writing into a temporary file created beside the target, and renaming it over
 * the target only after an error-free, flushed and synced write. find_save_target resolves the
 * given name by hand, one symbolic link at a time, so the file replaced is the one the last link
 * names and the links themselves stay. It refuses anything that is not a plain file or that sits
 * in the process table. ReplacingFile::open creates the temporary file with the target's
 * permissions, write and seek record any failure in a sticky flag, and commit either renames or
 * unlinks; discard, run by open and the destructor, removes whatever a dropped writer left.
 */
#include "platform/replacing_file.h"

#include <cerrno>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
// As many links in a row as the kernel follows before it gives up.
constexpr int kMaxLinks = 40;

// Keeps the trailing slash so a link's text can be appended directly: "a/b/c" gives "a/b/", and a
// name with no slash gives the empty string, which callers read as the current directory.
std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// /dev/stdout, /dev/fd/N and /proc/self/fd/N lead into the process table: what
// they name is an open stream (a terminal, a pipe, a file opened for appending),
// never a file to be replaced beside itself.
bool in_process_table(const std::string& name) {
    struct statfs filesystem;
    const std::string directory = directory_of(name);
    // Judges the filesystem of the directory holding the name, not the name itself, so
    // /proc/self/fd/1 counts by where it sits; a failed statfs counts as not in the process table.
    return statfs(directory.empty() ? "." : directory.c_str(), &filesystem) == 0 &&
           filesystem.f_type == PROC_SUPER_MAGIC;
}

// The permissions a newly created file would get; an existing target keeps its own.
mode_t permissions_for(const std::string& target, bool exists) {
    struct stat status;
    // Keeps the setuid, setgid and sticky bits as well as the access bits.
    if (exists && stat(target.c_str(), &status) == 0) return status.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and put straight back; with a mask
    // of 022 a new file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

SaveError find_save_target(const std::string& path, std::string& target, bool* exists) {
    if (exists) *exists = false;
    if (path.empty()) return SaveError::cannot_write;
    std::string name = path;
    // Each round looks at one name: the path plus up to 40 links resolves, and a 41st link ends
    // the loop with cannot_write.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat status;
        // lstat, not stat, so a link is seen as a link and followed here step by step.
        if (lstat(name.c_str(), &status) != 0) {
            // ENOENT means the last name is free: a new file goes there and exists stays false.
            if (errno != ENOENT) return SaveError::cannot_write;
            target = name;
            return SaveError::none;
        }
        if (S_ISREG(status.st_mode) && !in_process_table(name)) {
            target = name;
            if (exists) *exists = true;
            return SaveError::none;
        }
        if (!S_ISLNK(status.st_mode) || in_process_table(name)) return SaveError::not_a_file;
        // One byte beyond the link's recorded length lets a longer result, from a link rewritten
        // meanwhile, be detected below.
        std::string destination(size_t(status.st_size) + 1, '\0');
        ssize_t length = readlink(name.c_str(), destination.data(), destination.size());
        // Empty, unreadable, or changed while being read.
        if (length <= 0 || size_t(length) >= destination.size()) return SaveError::cannot_write;
        destination.resize(size_t(length));
        // A relative link text is read against the link's own directory: link "out/a" holding "b"
        // gives "out/b".
        name = destination[0] == '/' ? destination : directory_of(name) + destination;
    }
    return SaveError::cannot_write;
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(const std::string& path) {
    discard();
    m_failed = false;
    bool exists = false;
    m_error = find_save_target(path, m_target, &exists);
    if (m_error != SaveError::none) return false;
    // Preset so every early return below reports cannot_write.
    m_error = SaveError::cannot_write;
    std::string directory = directory_of(m_target);
    std::string name = m_target.substr(directory.size());
    // A target ending in '/' leaves no file name to build the temporary name from.
    if (name.empty()) return false;
    // For /home/u/out.txt the pattern is /home/u/.out.txt.XXXXXX; the same directory keeps the
    // later rename on one filesystem.
    std::string pattern = directory + "." + name + ".XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return false;
    m_temporary = pattern;
    fchmod(descriptor, permissions_for(m_target, exists));
    m_stream = fdopen(descriptor, "w+b");
    if (!m_stream) {
        ::close(descriptor);
        unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_error = SaveError::none;
    return true;
}

bool ReplacingFile::write(const void* data, size_t count) {
    if (!m_stream) return false;
    // m_failed is sticky: after one short write every later call returns false and commit refuses,
    // even when later bytes went through.
    if (count != 0 && std::fwrite(data, 1, count, m_stream) != count) m_failed = true;
    return !m_failed;
}

bool ReplacingFile::seek(long offset) {
    // A failed seek also marks the whole save as failed.
    if (!m_stream || std::fseek(m_stream, offset, SEEK_SET) != 0) m_failed = true;
    return !m_failed;
}

long ReplacingFile::tell() const {
    return m_stream ? std::ftell(m_stream) : -1;
}

bool ReplacingFile::commit() {
    if (!m_stream) return false;
    // The buffer is flushed and synced to disk before the rename, so the target name never points
    // at data still only in memory.
    bool ok = !m_failed && std::fflush(m_stream) == 0 && fsync(fileno(m_stream)) == 0;
    // The stream is closed even when an earlier step failed, and a close error fails the save too.
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    if (ok) ok = std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    // On any failure the temporary file goes and the old target stays as it was.
    if (!ok) unlink(m_temporary.c_str());
    m_temporary.clear();
    m_error = ok ? SaveError::none : SaveError::cannot_write;
    return ok;
}

void ReplacingFile::discard() {
    // A second call does nothing, which open and the destructor rely on.
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool leads_to_no_plain_file(const std::string& path) {
    std::string target;
    // Only not_a_file counts; a path that cannot be looked at gives false.
    return find_save_target(path, target) == SaveError::not_a_file;
}

void remove_saved_file(const std::string& path) {
    std::string target;
    bool exists = false;
    // Only an existing plain file is removed; through a link that file goes and the link stays,
    // and a missing target leaves nothing to do.
    if (find_save_target(path, target, &exists) == SaveError::none && exists)
        unlink(target.c_str());
}

SaveError save_whole_file(const std::string& path, const void* data, size_t count) {
    ReplacingFile file;
    if (!file.open(path)) return file.error();
    // On failure the writer's destructor removes the temporary file.
    if (!file.write(data, count) || !file.commit()) return SaveError::cannot_write;
    return SaveError::none;
}
