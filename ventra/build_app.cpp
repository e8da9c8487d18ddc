/*
 * Refuses to run without a display, starts Qt, takes at most one source path and runs the build
 * dialog modally until it closes.
 */
#include "ventra/build_app.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "gui/translations.h"
#include "ventra/build_dlg.h"
#include "ventra/ventra_icon.h"

namespace {
constexpr int EXIT_USAGE = 2;
}

int CBuildApp::run(int& argc, char** argv) {
    // Qt would abort without a word a user could act on.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "ventra: no display to open the dialog on; without one, use\n"
                             "  ventra --build SOURCE [--model 0|1|2|3] [--target NAME]"
                             " [--lib LIBRARY.rlb] [--opt] [--no-run]\n");
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Two arguments, or one starting with '-', are refused with status 2.
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.first().startsWith('-'))) {
        std::fprintf(stderr, "usage: ventra [SOURCE]\n");
        return EXIT_USAGE;
    }
    install_qt_translations(application);
    QApplication::setWindowIcon(ventra_icon());

    CBuildDlg dialog;
    // Resolved against the current directory here; the pipeline would resolve a relative path
    // against the program directory instead.
    if (!arguments.isEmpty()) dialog.set_source(QFileInfo(arguments[0]).absoluteFilePath());
    dialog.exec();
    // Status 0 however the dialog closed.
    return 0;
}
