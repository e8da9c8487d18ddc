// The error files the outside tools leave in the temporary directory. That
// directory is shared between users, so a file is shown only when it is a plain
// file owned by the user running the build.
#pragma once

#include <string>
#include <sys/types.h>

enum class ErrorFileState {
    absent,   // no such file: the tool succeeded
    readable, // a plain file of the user's: text holds its bytes
    ignored,  // a symbolic link, not a plain file, not the user's, or unreadable
};

struct ErrorFile {
    ErrorFileState state = ErrorFileState::absent;
    std::string text; // as the tool wrote it (GB2312)
};

ErrorFile read_error_file(const std::string& path, uid_t owner);
