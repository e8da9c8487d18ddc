/*
 * Starts the GUI. run() first checks for a display before Qt is created, then accepts at most one
 * argument. It installs translations, the window icon and the message-box sink, and shows the
 * library dialog modally until it closes. install_message_boxes routes the core's messages into
 * modal QMessageBox dialogs over the active window, with "确定" on the button and "Tessel" as the
 * caption when none is given.
 */
#include "tessel/tessel_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "gui/translations.h"
#include "platform/message_box.h"
#include "tessel/library_dlg.h"
#include "tessel/tessel_icon.h"

namespace {
// Wrong usage exits with 2, which sets it apart from the EXIT_FAILURE given when there is no
// display.
constexpr int EXIT_USAGE = 2;
} // namespace

void CTesselApp::install_message_boxes() {
    set_message_box_sink([](const std::string& text, const std::string& caption) {
        QMessageBox box(
            QMessageBox::NoIcon,
            caption.empty() ? QStringLiteral("Tessel") : QString::fromStdString(caption),
            QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    });
}

int CTesselApp::run(int& argc, char** argv) {
    // Qt would abort without a word a user could act on.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tessel: no display to open the dialog on; without one, use the\n"
                             "command line (tessel --help lists it)\n");
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    // mid(1) drops the program name; QApplication has already taken its own options out.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "usage: tessel [LIBRARY.rlb]\n");
        return EXIT_USAGE;
    }
    install_qt_translations(application);
    QApplication::setWindowIcon(tessel_icon());
    install_message_boxes();

    CLibraryDlg dialog;
    if (!arguments.isEmpty()) {
        // A library named on the command line that does not exist yet is a new
        // one, saved there.
        const QFileInfo file(arguments[0]);
        // Only a missing file starts a new library at that path. An existing file that cannot be
        // opened does not, and neither does a malformed one.
        if (dialog.open_library_file(file.absoluteFilePath()) ==
                PictureLibrary::OpenResult::cannot_open &&
            !file.exists())
            dialog.start_library_at(file.absoluteFilePath());
    }
    dialog.exec();
    // The status is 0 however the dialog was closed.
    return 0;
}
