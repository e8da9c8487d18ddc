// tessel-dialog: the library dialog, which tessel starts when it is run with no
// option or with a library file. It also runs tessel's command lines whose
// pictures need Qt's image readers.
#include <cstdlib>
#include <cstring>

#include "platform/command_line_help.h"
#include "tessel/command_line.h"
#include "tessel/image_reader_import.h"
#include "tessel/tessel_app.h"

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "tessel-dialog", TESSEL_USAGE);
        if (answered >= 0) return answered;
    }
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        int status = run_command_line(argc, argv, import_with_image_reader);
        return status == COMMAND_NEEDS_IMAGE_READER ? EXIT_FAILURE : status;
    }
    return CTesselApp::run(argc, argv);
}
