// Writes a file so that the old one survives every failure: the bytes go to a
// fresh temporary file beside the target, which replaces the target only once
// everything was written and flushed. A writer dropped before commit() leaves
// no trace.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file in the target's directory.
    bool open(const std::string& target);
    bool is_open() const { return m_stream != nullptr; }
    // Reports whether everything written so far made it.
    bool write(const void* data, size_t count);
    bool seek(long offset);
    long tell() const;
    // Flushes, closes and renames over the target; false (the target untouched)
    // when any write failed.
    bool commit();
    // Removes the temporary file.
    void discard();

private:
    std::FILE* m_stream = nullptr;
    std::string m_target;
    std::string m_temporary;
    bool m_failed = false;
};
