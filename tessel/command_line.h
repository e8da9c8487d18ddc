// tessel's command-line modes, for build scripts: --list, --new, --add,
// --convert and --export. Errors go to standard error with status 1; the
// library's messages are written there too.
#pragma once

#include "tessel/picture_import.h"

using PictureImporter = ImportResult (*)(const std::string& path, ImportedPicture& picture);

// What run_command_line gives when a picture needs an image reader that the
// importer does not have: nothing was written, and the program with the image
// readers should run the same command line.
constexpr int COMMAND_NEEDS_IMAGE_READER = -1;

// The usage text, shown on standard error for a malformed command line.
extern const char TESSEL_USAGE[];

// Runs the mode named by argv[1]; 2 with a usage text for an unknown one.
int run_command_line(int argc, char** argv, PictureImporter importer);
