// Names of files and resource libraries that device programs open: always
// inside the Quillo folder.
#pragma once

#include "simvm/string_table.h"

#include <cstdio>
#include <string>

// The buffer paths are built in: "..\Quillo\", the name and a zero byte must fit.
constexpr size_t kQuilloPathBuffer = 128;

// The name relative to the Quillo folder, '/' between its folders. False, and
// no name, when it would leave the folder (absolute, a drive, a ".." part), is
// empty, or is too long for the path buffer. Backslashes separate folders.
bool QuilloName(const StringRef& name, std::string& relative);

// Opens a checked name in the Quillo folder as fopen does with the binary
// mode given, never through a symbolic link and never a FIFO, device or folder;
// nullptr when it does not open, with errno ENOENT as for a missing file when
// the name passes a link.
FILE* OpenInQuilloFolder(const std::string& relative, const char* mode);
