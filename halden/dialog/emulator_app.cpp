/*
 * Starts Qt for the emulator dialog. It checks that a display can be reached, parses an optional
 * --edit and up to two paths, and installs translations, the window icon and a message-box sink.
 * It then runs CEmulatorDlg modally. The sink shows a box directly on the GUI thread, or hands it
 * to that thread and blocks the caller until the box is closed.
 */
#include "halden/dialog/emulator_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/translations.h"
#include "halden/dialog/app_icon.h"
#include "halden/dialog/emulator_dlg.h"
#include "halden/dialog/halden_title.h"
#include "platform/message_box.h"

namespace {
// Marks bad usage, apart from the EXIT_FAILURE returned when there is no display.
constexpr int EXIT_USAGE = 2;

void show_box(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}
} // namespace

void CEmulatorApp::install_message_boxes() {
    set_message_box_sink([](const std::string& text, const std::string& caption) {
        QString shown_text = QString::fromStdString(text);
        // An empty caption falls back to "halden".
        QString shown_caption =
            caption.empty() ? QStringLiteral("halden") : QString::fromStdString(caption);
        // The lambda copies both strings, and the blocking connection holds the calling thread
        // until the box is dismissed.
        if (QThread::currentThread() == qApp->thread())
            show_box(shown_text, shown_caption);
        else
            QMetaObject::invokeMethod(
                qApp, [=] { show_box(shown_text, shown_caption); }, Qt::BlockingQueuedConnection);
    });
}

int CEmulatorApp::run(int& argc, char** argv) {
    // Qt would abort without a word a user could act on.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "halden: no display to open the dialog on; without one, use\n"
                             "  halden --compile SOURCE DEST and halden --run DEST\n");
        return EXIT_FAILURE;
    }
    // QApplication takes its own options out of argc and argv, so the arguments that follow are
    // only the program's.
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // --edit [SOURCE]: the editor window opens beside the dialog.
    const bool edit = !arguments.isEmpty() && arguments.first() == QStringLiteral("--edit");
    if (edit) arguments.removeFirst();
    // "--edit a b" leaves 2 paths (more than 1), "a b c" leaves 3 (more than 2), and "-x" starts
    // with a dash; each gives the usage text.
    if (arguments.size() > (edit ? 1 : 2) ||
        (!arguments.isEmpty() && arguments.first().startsWith('-'))) {
        std::fprintf(stderr, "usage: halden [SOURCE [DEST]]\n       halden --edit [SOURCE]\n");
        return EXIT_USAGE;
    }
    install_qt_translations(application);
    QApplication::setWindowIcon(app_icon());
    install_message_boxes();

    CEmulatorDlg dialog;
    if (!arguments.isEmpty()) {
        QString source = QFileInfo(arguments[0]).absoluteFilePath();
        QString destination = arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath()
                                                   : default_destination(source);
        dialog.set_paths(source, destination);
    }
    if (edit) {
        // Once the dialog is up, so that the editor can be placed beside it.
        QTimer::singleShot(0, &dialog, [&dialog, arguments] {
            dialog.open_editor(arguments.isEmpty() ? QString()
                                                   : QFileInfo(arguments[0]).absoluteFilePath());
        });
    }
    dialog.exec();
    // The status is 0 whatever result the dialog closes with.
    return 0;
}
