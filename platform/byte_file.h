// Byte files through the C library streams, always untranslated.
// Paths are native; a path written the Windows way goes through native_path() first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Why a file could not be read.
enum class ReadError {
    none,
    missing,        // no file of that name
    not_plain_file, // a directory, device, FIFO or socket
    too_large,      // more bytes than the reader takes
    unreadable,     // no permission, or the read itself failed
};
// For error lines: "no such file", "not a plain file", "too large", "cannot be read".
const char* read_error_text(ReadError error);

class ByteFile {
public:
    ByteFile() = default;
    ~ByteFile() { close(); }
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    // An existing plain file, read only. The open never waits (a FIFO with no
    // writer would hold it for ever): a directory, device, FIFO or socket is
    // refused, and read_error() says why an open failed.
    bool open_read(const std::string& path);
    // The same for a name from outside, kept beneath the folder base as
    // beneath_file.h does: a name that leaves it or passes a link is missing.
    bool open_read_beneath(const std::string& base, const std::string& name);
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
    // Why the last open_read failed.
    ReadError read_error() const { return m_readError; }

private:
    bool open(const std::string& path, const char* mode);
    bool adopt_read(int fd);
    FILE* m_stream = nullptr;
    bool m_failed = false;
    ReadError m_readError = ReadError::none;
};

// Largest file read_whole_file takes; larger ones fail rather than exhaust memory.
constexpr size_t kMaxWholeFile = size_t(1) << 31;

// Reads a plain file of at most limit bytes, the size checked before a byte is
// read; error, when given, says why it failed.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes,
                     size_t limit = kMaxWholeFile, ReadError* error = nullptr);
// read_whole_file for a name kept beneath the folder base (beneath_file.h).
bool read_whole_file_beneath(const std::string& base, const std::string& name,
                             std::vector<uint8_t>& bytes, size_t limit = kMaxWholeFile,
                             ReadError* error = nullptr);
// Saves the whole file as replacing_file.h does: through links, plain files only.
bool write_whole_file(const std::string& path, const void* data, size_t count);
