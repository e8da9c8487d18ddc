// ventra-dialog: the build dialog. ventra starts it, handing on its own
// arguments, when it is run with no option or with a source file.
#include "platform/command_line_help.h"
#include "ventra/build_app.h"

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "ventra-dialog",
                                              "usage: ventra-dialog [SOURCE]\n"
                                              "       ventra-dialog --help | --version\n");
        if (answered >= 0) return answered;
    }
    return CBuildApp::run(argc, argv);
}
