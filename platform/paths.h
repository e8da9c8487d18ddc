// Paths as the programs write them (the Windows way: "..\Quillo\test.bin")
// and as this system uses them.
#pragma once

#include <string>
#include <string_view>

// Backslashes become slashes; nothing else changes.
std::string native_path(std::string_view windows_path);

// Where a Windows program tests for a drive (":\"), a path here is absolute when it
// starts at the root.
bool is_absolute_path(std::string_view path);

// The directory that holds the running executable, without a trailing slash;
// empty when it cannot be found.
std::string executable_directory();

// The path joined to a directory with one separator.
std::string join_path(std::string_view directory, std::string_view name);
