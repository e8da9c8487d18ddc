// halden-dialog: the emulator dialog. halden starts it, handing on its own
// arguments, when it is run with no option or with a source file.
#include "halden/dialog/emulator_app.h"

int main(int argc, char** argv) {
    return CEmulatorApp::run(argc, argv);
}
