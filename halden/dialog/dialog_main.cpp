// halden-dialog: the emulator dialog. halden starts it, handing on its own
// arguments, when it is run with no option or with a source file.
#include "halden/dialog/emulator_app.h"
#include "platform/command_line_help.h"

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "halden-dialog",
                                              "usage: halden-dialog [SOURCE [DEST]]\n"
                                              "       halden-dialog --edit [SOURCE]\n"
                                              "       halden-dialog --help | --version\n");
        if (answered >= 0) return answered;
    }
    return CEmulatorApp::run(argc, argv);
}
