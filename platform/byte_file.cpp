/*
 * Reads and writes whole byte files through a C library stream held by ByteFile. Files opened for
 * writing or update go straight through fopen. open_read instead opens without blocking, checks
 * that it has a plain file and then makes the descriptor blocking again. open_read_beneath gets
 * its descriptor from open_beneath. Both readers hand the descriptor to adopt_read, which wraps it
 * in a stream. m_failed remembers a short write until close reports it, and m_readError keeps why
 * the last read open failed. The two whole-file readers share read_opened, which checks the size
 * against the limit before it allocates or reads.
 */
#include "platform/byte_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/beneath_file.h"
#include "platform/replacing_file.h"

// Any stream already open is closed first, so one ByteFile can be reopened; a write failure from
// the previous file is forgotten here.
bool ByteFile::open(const std::string& path, const char* mode) {
    close();
    m_failed = false;
    m_stream = std::fopen(path.c_str(), mode);
    return m_stream != nullptr;
}

const char* read_error_text(ReadError error) {
    switch (error) {
    case ReadError::none:
        return "read";
    case ReadError::missing:
        return "no such file";
    case ReadError::not_plain_file:
        return "not a plain file";
    case ReadError::too_large:
        return "too large";
    case ReadError::unreadable:
        // Falls through to the shared return below, which also answers for any value outside the
        // listed ones.
        break;
    }
    return "cannot be read";
}

namespace {
// ENOTDIR also counts as missing: with "a.txt/b", where a.txt is a file, the path names nothing.
// ENXIO is what open_beneath gives for something that is no plain file.
ReadError open_error(int error) {
    return error == ENOENT || error == ENOTDIR ? ReadError::missing
           : error == ENXIO                    ? ReadError::not_plain_file
                                               : ReadError::unreadable;
}
} // namespace

// Opened without blocking, so that a FIFO cannot hold the open; once the file is
// known to be a plain one, its reads block as usual.
bool ByteFile::open_read(const std::string& path) {
    close();
    m_failed = false;
    m_readError = ReadError::none;
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal while it is being
    // refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_readError = open_error(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_readError = ReadError::not_plain_file;
        ::close(fd);
        return false;
    }
    // Clearing O_NONBLOCK after the plain-file check is what makes the later freads block as
    // usual.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        m_readError = ReadError::unreadable;
        ::close(fd);
        return false;
    }
    return adopt_read(fd);
}

bool ByteFile::open_read_beneath(const std::string& base, const std::string& name) {
    close();
    m_failed = false;
    m_readError = ReadError::none;
    // open_beneath already refuses anything but a plain file and returns a blocking descriptor, so
    // no fstat is needed here.
    int fd = open_beneath(base, name, O_RDONLY);
    if (fd < 0) {
        m_readError = open_error(errno);
        return false;
    }
    return adopt_read(fd);
}

// Takes ownership of fd. On failure it closes fd itself; on success fclose in close() closes it.
bool ByteFile::adopt_read(int fd) {
    if (!(m_stream = fdopen(fd, "rb"))) {
        m_readError = ReadError::unreadable;
        ::close(fd);
        return false;
    }
    return true;
}

bool ByteFile::open_create(const std::string& path) {
    return open(path, "wb");
}
bool ByteFile::open_update(const std::string& path) {
    return open(path, "r+b");
}

bool ByteFile::read(void* data, size_t count) {
    if (!m_stream) return false;
    // A count of 0 succeeds without touching the stream. A short read, at end of file or on error
    // alike, gives false.
    return count == 0 || std::fread(data, 1, count, m_stream) == count;
}

bool ByteFile::write(const void* data, size_t count) {
    if (!m_stream) return false;
    // m_failed is sticky: after one short write, every later write and close() return false until
    // the next open.
    if (count != 0 && std::fwrite(data, 1, count, m_stream) != count) m_failed = true;
    return !m_failed;
}

bool ByteFile::seek(long offset, int origin) {
    return m_stream && std::fseek(m_stream, offset, origin) == 0;
}

long ByteFile::tell() const {
    return m_stream ? std::ftell(m_stream) : -1;
}

// Seeks to the end to learn the length and then returns to the old position. At offset 10 of a
// 100-byte file it returns 100 and leaves the position at 10.
long ByteFile::size() {
    if (!m_stream) return -1;
    long here = std::ftell(m_stream);
    if (here < 0 || std::fseek(m_stream, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(m_stream);
    std::fseek(m_stream, here, SEEK_SET);
    return end;
}

bool ByteFile::close() {
    if (!m_stream) return true;
    // fclose flushes what is still buffered. A failure there, or an earlier short write, gives
    // false, and the stream is dropped either way.
    bool ok = std::fclose(m_stream) == 0 && !m_failed;
    m_stream = nullptr;
    return ok;
}

namespace {
bool read_opened(ByteFile& file, std::vector<uint8_t>& bytes, size_t limit, ReadError& why) {
    long length = file.size();
    // The smaller of limit and kMaxWholeFile applies. With limit 1000, a 1001-byte file is
    // too_large before anything is read.
    if (length >= 0 && uint64_t(length) > std::min<uint64_t>(limit, kMaxWholeFile)) {
        why = ReadError::too_large;
        return false;
    }
    // Preset so that every early return below reports unreadable, including an unknown size.
    why = ReadError::unreadable;
    if (length < 0) return false;
    try {
        bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file.read(bytes.data(), bytes.size())) return false;
    why = ReadError::none;
    return true;
}
} // namespace

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, size_t limit,
                     ReadError* error) {
    ReadError ignored;
    // why refers to the caller's error when given and to a local otherwise, so the code below
    // never checks for null.
    ReadError& why = error ? *error : ignored;
    ByteFile file;
    if (!file.open_read(path)) {
        why = file.read_error();
        return false;
    }
    return read_opened(file, bytes, limit, why);
}

bool read_whole_file_beneath(const std::string& base, const std::string& name,
                             std::vector<uint8_t>& bytes, size_t limit, ReadError* error) {
    ReadError ignored;
    ReadError& why = error ? *error : ignored;
    ByteFile file;
    if (!file.open_read_beneath(base, name)) {
        why = file.read_error();
        return false;
    }
    return read_opened(file, bytes, limit, why);
}

// The SaveError is reduced to success or failure.
bool write_whole_file(const std::string& path, const void* data, size_t count) {
    return save_whole_file(path, data, count) == SaveError::none;
}
