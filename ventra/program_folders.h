// Where Ventra works. From a build tree both folders are the program's own.
// Installed, the program directory is the user's copy of the suite's folder
// (sim/ and relative paths), while the tools that come with the install and
// runsim.sh stay in the install's folder PREFIX/lib/quillo.
#pragma once

#include <string>

struct ProgramFolders {
    std::string program_directory;
    std::string tool_directory;
};

// Makes the user's copy on first use when installed.
ProgramFolders program_folders();
