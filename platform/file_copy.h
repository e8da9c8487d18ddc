// Copying a file, replacing whatever file the destination names.
#pragma once

#include <string>

// False when the source cannot be read or the destination cannot be written.
bool copy_file_over(const std::string& from, const std::string& to);
