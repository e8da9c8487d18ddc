// Named shared memory in place of the system's named file mappings: one process
// creates a block under a name, others open it by that name and map it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { close(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // A fresh, zeroed block of size bytes under the name, mapped whole. A block
    // left under the name is unlinked first: a peer that still maps it keeps it
    // whole, and the new block has its full size before anybody opens it. Its
    // memory is reserved at once: false, with errno (ENOSPC), when the system
    // cannot hold it, never a fault on a later write.
    bool create(const std::string& name, size_t size);
    // Maps size bytes of an existing block; false when there is none or it is
    // smaller, so a reader never maps past the end.
    bool open(const std::string& name, size_t size);
    // Unmaps; the creator also removes the name. False when unmapping failed.
    bool close();

    uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    std::string m_created; // the system name, when this object created it
};
