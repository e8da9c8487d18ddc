// Byte files through the C library streams, always untranslated.
// Paths are native; a path written the Windows way goes through native_path() first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ByteFile {
public:
    ByteFile() = default;
    ~ByteFile() { close(); }
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    bool open_read(const std::string& path);   // existing file, read only
    bool open_create(const std::string& path); // created or truncated, write only
    bool open_update(const std::string& path); // existing file, read and write
    bool is_open() const { return m_stream != nullptr; }

    // Both report whether the whole count was transferred.
    bool read(void* data, size_t count);
    bool write(const void* data, size_t count);
    bool seek(long offset, int origin = SEEK_SET);
    long tell() const;
    long size(); // the file's length; the position is kept
    // Flushes and closes; false when a write could not be completed.
    bool close();

private:
    bool open(const std::string& path, const char* mode);
    FILE* m_stream = nullptr;
    bool m_failed = false;
};

// Largest file read_whole_file takes; larger ones fail rather than exhaust memory.
constexpr size_t kMaxWholeFile = size_t(1) << 31;

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);
// Saves the whole file as replacing_file.h does: through links, plain files only.
bool write_whole_file(const std::string& path, const void* data, size_t count);
