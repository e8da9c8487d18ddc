// halden's profile: an INI file named after the executable in the user's
// configuration directory. The dialog remembers its paths, its zoom and the
// recent sources there.
#pragma once

#include <QString>
#include <string>

// $XDG_CONFIG_HOME/<executable>.ini, or ~/.config/<executable>.ini.
std::string profile_path();
QString get_profile_string(const char* section, const char* key, const QString& fallback);
bool write_profile_string(const char* section, const char* key, const QString& value);
