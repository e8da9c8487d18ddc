// The directory for temporary files that the outside tools share with the
// programs: $TMPDIR when it is set, otherwise /tmp, always with a trailing slash.
#pragma once

#include <string>

std::string temp_directory();
