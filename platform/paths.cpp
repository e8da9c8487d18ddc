/*
 * Converts Windows-style paths to slashes, and finds and joins directories on a system whose paths
 * are rooted at '/'.
 */
#include "platform/paths.h"

#include <climits>
#include <unistd.h>

std::string native_path(std::string_view windows_path) {
    std::string path(windows_path);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool is_absolute_path(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string executable_directory() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so one byte is kept spare and the string is built from the
    // length n; for "/prog" the result is "/".
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join_path(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}
