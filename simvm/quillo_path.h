// Names of files and resource libraries that device programs open: always
// inside the Quillo folder.
#pragma once

#include "simvm/string_table.h"

#include <string>

// The buffer paths are built in: "..\Quillo\", the name and a zero byte must fit.
constexpr size_t kQuilloPathBuffer = 128;

// The path of a name in the Quillo folder. False, and no path, when the name
// would leave the folder (absolute, a drive, a ".." part), is empty, or is too
// long for the path buffer. Backslashes separate folders.
bool QuilloPath(const StringRef& name, std::string& path);
