#include "platform/byte_file.h"

#include <new>

#include "platform/replacing_file.h"

bool ByteFile::open(const std::string& path, const char* mode) {
    close();
    m_failed = false;
    m_stream = std::fopen(path.c_str(), mode);
    return m_stream != nullptr;
}

bool ByteFile::open_read(const std::string& path) {
    return open(path, "rb");
}
bool ByteFile::open_create(const std::string& path) {
    return open(path, "wb");
}
bool ByteFile::open_update(const std::string& path) {
    return open(path, "r+b");
}

bool ByteFile::read(void* data, size_t count) {
    if (!m_stream) return false;
    return count == 0 || std::fread(data, 1, count, m_stream) == count;
}

bool ByteFile::write(const void* data, size_t count) {
    if (!m_stream) return false;
    if (count != 0 && std::fwrite(data, 1, count, m_stream) != count) m_failed = true;
    return !m_failed;
}

bool ByteFile::seek(long offset, int origin) {
    return m_stream && std::fseek(m_stream, offset, origin) == 0;
}

long ByteFile::tell() const {
    return m_stream ? std::ftell(m_stream) : -1;
}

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
    bool ok = std::fclose(m_stream) == 0 && !m_failed;
    m_stream = nullptr;
    return ok;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    ByteFile file;
    if (!file.open_read(path)) return false;
    long length = file.size();
    if (length < 0 || size_t(length) > kMaxWholeFile) return false;
    try {
        bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return file.read(bytes.data(), bytes.size());
}

bool write_whole_file(const std::string& path, const void* data, size_t count) {
    return save_whole_file(path, data, count) == SaveError::none;
}
