#include "gui/window_popups.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
// Lives as the window's child, so it goes with the window.
class PopupCloser : public QObject {
public:
    explicit PopupCloser(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Hide) close_own_popups();
        return false;
    }

private:
    bool owns(const QWidget* popup) const {
        for (const QWidget* w = popup->parentWidget(); w; w = w->parentWidget())
            if (w == m_window) return true;
        return false;
    }
    // Popups stack, a submenu above its menu: the topmost is closed first.
    void close_own_popups() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (!owns(popup) || !popup->close()) break;
        }
    }

    QWidget* m_window;
};
} // namespace

void close_popups_with(QWidget* window) {
    window->installEventFilter(new PopupCloser(window));
}
