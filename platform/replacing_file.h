// Saving a file so that the old one survives every failure: the bytes go to a
// fresh temporary file beside the target, which replaces the target only once
// everything was written and flushed. A writer dropped before commit() leaves
// no trace.
//
// A symbolic link is followed to the file it names, which is replaced and keeps
// its permissions; the link itself stays as it is. A link that names nothing yet
// saves a new file under the name it gives. Only plain files are saved: a
// directory, device, FIFO or socket (such as /dev/stdout) is refused, never
// written into and never replaced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Why a save did not happen.
enum class SaveError {
    none,
    not_a_file,   // the name, or the file a link gives, is no plain file
    cannot_write, // the temporary file could not be made, written or renamed
};

// The file a save to path writes: path itself or, through every link, the name
// the last link gives; exists tells whether that file is there. Fails with
// not_a_file for a directory, device, FIFO or socket, with cannot_write when
// the path cannot be looked at or its links go round.
SaveError find_save_target(const std::string& path, std::string& target, bool* exists = nullptr);

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Finds the target and creates the temporary file in its directory.
    bool open(const std::string& path);
    bool is_open() const { return m_stream != nullptr; }
    // Why the last open or commit failed.
    SaveError error() const { return m_error; }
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
    SaveError m_error = SaveError::none;
};

// Saves the bytes as the whole file.
SaveError save_whole_file(const std::string& path, const void* data, size_t count);

// For messages: a save to path is refused because it leads to no plain file.
bool leads_to_no_plain_file(const std::string& path);

// Removes the plain file a save to path would replace, so that an output of a
// failed run is not taken for a good one; a link stays, and what is no plain
// file is left alone.
void remove_saved_file(const std::string& path);
