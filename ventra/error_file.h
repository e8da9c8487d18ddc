// The error files the outside tools leave in the temporary directory. That
// directory is shared between users, so a file is shown only when it is a plain
// file owned by the user running the build.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

enum class ErrorFileState {
    absent,   // no such file: the tool succeeded
    readable, // a plain file of the user's: text holds its bytes
    ignored,  // a symbolic link, not a plain file, not the user's, or unreadable
};

struct ErrorFile {
    ErrorFileState state = ErrorFileState::absent;
    std::string text; // as the tool wrote it (GB2312), at most the shown bytes
    bool cut = false; // the file holds more than text
};

// More than a message area shows usefully; a larger file (a tool gone wrong)
// is read only this far, so it costs neither memory nor time.
inline constexpr size_t SHOWN_ERROR_BYTES = 64 * 1024;

// Reads at most limit bytes, ending on a whole GB2312 character.
ErrorFile read_error_file(const std::string& path, uid_t owner, size_t limit = SHOWN_ERROR_BYTES);
