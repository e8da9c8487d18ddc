/*
 * Backs named shared memory with POSIX shm objects: create makes a fresh object, reserves its
 * pages, maps it and records the name so that close unlinks it; open maps an existing object after
 * checking its owner and size. Both close the descriptor once mapped, since the mapping keeps the
 * object alive.
 */
#include "platform/shared_memory.h"

#include "platform/ipc_name.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string system_name(const std::string& name) {
    std::string path = "/";
    // The name is cut to NAME_MAX - 1 so that, with the leading slash, it fits NAME_MAX.
    path += ipc_name("shm", name, NAME_MAX - 1);
    return path;
}
} // namespace

bool SharedMemory::create(const std::string& name, size_t size) {
    close();
    if (size == 0) return false;
    std::string path = system_name(name);
    // Unlinking first lets O_EXCL below succeed and ensures an object of the new size, not an old
    // one.
    shm_unlink(path.c_str());
    int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The pages are reserved now, not found missing later: a block that only
    // had its size set would end the writer with SIGBUS on its first copy into
    // a full /dev/shm.
    int reserved = EFBIG;
    // A size beyond off_t's range keeps EFBIG and is refused.
    if (size <= size_t(std::numeric_limits<off_t>::max())) {
        do
            reserved = posix_fallocate(fd, 0, off_t(size));
        while (reserved == EINTR);
    }
    if (reserved != 0) {
        ::close(fd);
        shm_unlink(path.c_str());
        // posix_fallocate returns its error rather than setting errno, so it is copied over for
        // the caller.
        errno = reserved;
        return false;
    }
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        shm_unlink(path.c_str());
        return false;
    }
    m_data = static_cast<uint8_t*>(view);
    m_size = size;
    m_created = path;
    return true;
}

bool SharedMemory::open(const std::string& name, size_t size) {
    close();
    if (size == 0) return false;
    int fd = shm_open(system_name(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat info;
    // Only a block owned by the real user and at least size bytes long is mapped.
    if (fstat(fd, &info) != 0 || info.st_uid != getuid() || size_t(info.st_size) < size) {
        ::close(fd);
        return false;
    }
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return false;
    m_data = static_cast<uint8_t*>(view);
    m_size = size;
    return true;
}

bool SharedMemory::close() {
    bool ok = true;
    if (m_data) ok = munmap(m_data, m_size) == 0;
    m_data = nullptr;
    m_size = 0;
    // Only the creator holds m_created, so an opener never removes the name.
    if (!m_created.empty()) shm_unlink(m_created.c_str());
    m_created.clear();
    return ok;
}
