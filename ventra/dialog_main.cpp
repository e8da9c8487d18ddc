// ventra-dialog: the build dialog. ventra starts it, handing on its own
// arguments, when it is run with no option or with a source file.
#include "ventra/build_app.h"

int main(int argc, char** argv) {
    return CBuildApp::run(argc, argv);
}
