// Closing a dialog from outside (as the window manager's close does) while its
// context menu runs its own loop: the dialogs' tests share the steps.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTimer>

struct OutsideClose {
    bool menu_shown = false;     // the context menu was open when the close came
    bool menu_left_open = false; // it was still open three seconds later
};

// Runs the dialog, opens its context menu at the point, closes the dialog from
// outside, and returns once the dialog's loop has ended. A menu left open keeps
// that loop from ending; it is closed after three seconds so that the test ends.
inline OutsideClose close_from_outside_with_menu_open(QDialog& dialog, QPoint at) {
    OutsideClose result;
    QObject timers; // cancels what is still pending when the run ends
    QTimer::singleShot(0, &timers, [&] {
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, dialog.mapToGlobal(at));
        QApplication::sendEvent(&dialog, &open); // in the menu's own loop
    });
    QTimer::singleShot(200, &timers, [&] {
        result.menu_shown = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        dialog.close();
    });
    QTimer::singleShot(3000, &timers, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            result.menu_left_open = true;
            popup->close();
        }
    });
    dialog.exec();
    return result;
}
