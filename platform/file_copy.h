// Copying a file, replacing the file the destination names as replacing_file.h
// saves it: through links, and only over a plain file.
#pragma once

#include <string>

#include "platform/replacing_file.h"

// False when the source cannot be read or the destination cannot be written;
// error, when given, then tells which.
bool copy_file_over(const std::string& from, const std::string& to, SaveError* error = nullptr);
