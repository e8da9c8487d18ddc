/*
 * Writes a file by first filling a temporary file beside the target and renaming it over the
 * target only in commit(). A failed or abandoned write therefore leaves the target as it was.
 * open() must come before write(), seek() and commit(). Any failed write or seek sets m_failed,
 * and commit() refuses once that flag is set. discard() closes the stream and unlinks the
 * temporary file; open() and the destructor both call it, so a reopened or destroyed writer drops
 * its unfinished temporary file.
 */
#include "tessel/replacing_file.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The permissions a newly created file would get; an existing target keeps its own.
mode_t permissions_for(const std::string& target) {
    struct stat status;
    // stat follows links, so a link's target mode is used; the setuid, setgid and sticky bits are
    // kept along with the permission bits.
    if (stat(target.c_str(), &status) == 0) return status.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once; with a mask of 022 the
    // result is 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(const std::string& target) {
    discard();
    m_failed = false;
    m_target = target;
    size_t slash = target.find_last_of('/');
    std::string directory =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A target ending in '/' has no name part, and the call fails before anything is created.
    if (name.empty()) return false;
    std::string pattern = directory + "." + name + ".XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return false;
    m_temporary = pattern;
    // mkstemp creates the file with mode 0600; this gives it the mode the replaced file should end
    // up with.
    fchmod(descriptor, permissions_for(target));
    m_stream = fdopen(descriptor, "w+b");
    if (!m_stream) {
        ::close(descriptor);
        unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::write(const void* data, size_t count) {
    if (!m_stream) return false;
    // Once a write fails, m_failed stays set until the next open(), so later successful writes
    // still report false.
    if (count != 0 && std::fwrite(data, 1, count, m_stream) != count) m_failed = true;
    return !m_failed;
}

bool ReplacingFile::seek(long offset) {
    if (!m_stream || std::fseek(m_stream, offset, SEEK_SET) != 0) m_failed = true;
    return !m_failed;
}

long ReplacingFile::tell() const {
    return m_stream ? std::ftell(m_stream) : -1;
}

bool ReplacingFile::commit() {
    if (!m_stream) return false;
    // fsync puts the bytes on disk before the rename makes them the target. The stream is closed
    // even when an earlier write had failed.
    bool ok = !m_failed && std::fflush(m_stream) == 0 && fsync(fileno(m_stream)) == 0;
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    if (ok) ok = std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    // On any failure the temporary file is removed, so only a successful rename leaves it behind,
    // as the target.
    if (!ok) unlink(m_temporary.c_str());
    m_temporary.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}
