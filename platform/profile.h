// Private profile (INI) files with the Windows rules: sections in brackets,
// key=value lines, names matched without regard to ASCII case, blanks around names
// and values ignored, ';' starting a comment line. A missing file, section or key
// gives the default.
#pragma once

#include <string>

// A value in double quotes is returned without them.
std::string profile_get_string(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& fallback);

// A decimal integer with an optional sign; a key whose value does not start with
// one reads as 0, a missing key as the fallback.
long long profile_get_int(const std::string& path, const std::string& section,
                          const std::string& key, long long fallback);

// Sets the key, adding the section and key where missing and keeping every other
// line of the file. False when the file cannot be written.
bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value);
