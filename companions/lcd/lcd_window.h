// The LCD companion's window "YelmLcd": shows the frames simvm pushes, scaled
// 1x to 4x without smoothing, and forwards the user's keys, typed text and left
// clicks to the "Sim" window.
#pragma once

#include "companions/lcd/lcd_frame.h"
#include "companions/lcd/shortcut_keys.h"
#include "gui/qt_key_map.h"
#include "platform/window_bus.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>

class CLcdView : public QWidget {
public:
    explicit CLcdView(QWidget* parent = nullptr);
    // The picture shown; it stays the window's, which writes each frame into it.
    void SetSource(const QImage* image) {
        m_image = image;
        update();
    }
    void SetZoom(int zoom);
    int Zoom() const { return m_zoom; }
    // What the view's input becomes: sent on to the "Sim" window.
    std::function<void(uint32_t message, uint32_t wparam, uint32_t lparam)> Forward;
    LcdGeometry Geometry;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Type(const QString& text);
    void Send(const std::vector<KeyMessage>& messages);
    const QImage* m_image = nullptr;
    int m_zoom = 1;
    ShortcutKeys m_keys;
};

class CLcdWindow : public QMainWindow {
public:
    CLcdWindow(const LcdGeometry& geometry, QWidget* parent = nullptr);

    // The handler of the window's messages; runs on the GUI thread.
    int64_t HandleMessage(const WindowMessage& message);
    CLcdView* View() const { return m_view; }
    const QImage& Image() const { return m_image; }
    bool SaveScreen(const QString& path) const;
    // The zoom the user asks for (remembered); the window shows the largest
    // zoom up to it that fits the screen.
    void SetZoom(int zoom);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyGeometry();
    void ApplyZoom();
    void SaveScreenAs();
    void PostToSim(uint32_t message, uint32_t wparam, uint32_t lparam);

    LcdFrame m_frame;
    QImage m_image;
    CLcdView* m_view = nullptr;
    int m_wantedZoom = 2;
    WindowRef m_sim;
    bool m_closedBySim = false;
    QString m_dumpFolder; // tests: every frame shown is saved there
    int m_dumped = 0;
};
