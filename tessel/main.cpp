// tessel: the resource library maker. With an option it serves the command line
// of build scripts (tessel --help); with no option, or with a library file, it
// opens the library dialog, which is a program of its own beside this one,
// tessel-dialog, so that the command line starts without loading the window
// system's libraries. GIF and JPEG pictures are left to tessel-dialog's image
// readers as well.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/command_line_help.h"
#include "platform/paths.h"
#include "tessel/command_line.h"

namespace {
// Replaces this process with the dialog program, handing on the arguments.
int run_dialog_program(char** argv) {
    const std::string program = join_path(executable_directory(), "tessel-dialog");
    execv(program.c_str(), argv);
    std::fprintf(stderr, "tessel: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "tessel", TESSEL_USAGE);
        if (answered >= 0) return answered;
    }
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] != '-') return usage_error(TESSEL_USAGE);
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        int status = run_command_line(argc, argv, import_picture_file);
        if (status != COMMAND_NEEDS_IMAGE_READER) return status;
    }
    return run_dialog_program(argv);
}
