// CEmulatorApp, halden's application object: brings up Qt, shows message boxes
// as real ones, runs the emulator dialog modally and ends when it closes. It also
// owns the application's profile, an INI file named after the executable in the
// user's configuration directory.
#pragma once

#include <QString>
#include <string>

class CEmulatorApp {
public:
    // argv after Qt's own options: none, or SOURCE and an optional DEST. Gives the
    // process's exit status.
    static int run(int& argc, char** argv);

    // $XDG_CONFIG_HOME/<executable>.ini, or ~/.config/<executable>.ini.
    static std::string profile_path();
    static QString get_profile_string(const char* section, const char* key,
                                      const QString& fallback);
    static bool write_profile_string(const char* section, const char* key, const QString& value);

    // Message boxes of the cores (font loading) as modal boxes with an OK button,
    // from whichever thread shows them.
    static void install_message_boxes();
};

// The destination a source file compiles to when none is given: the source with
// the extension ".bsc".
QString default_destination(const QString& source);
