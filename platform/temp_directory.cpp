/*
 * Reads TMPDIR, treating an empty value as unset, and appends a missing slash: "/var/tmp" gives
 * "/var/tmp/".
 */
#include "platform/temp_directory.h"

#include <cstdlib>

std::string temp_directory() {
    const char* variable = std::getenv("TMPDIR");
    std::string directory = variable && *variable ? variable : "/tmp";
    if (directory.back() != '/') directory += '/';
    return directory;
}
