/*
 * The LCD companion's window and the view inside it. HandleMessage, called on the GUI thread,
 * copies each frame from the shared block into m_image, which the view paints scaled, and it
 * reopens the block when simvm announces a new geometry. The view turns keys, committed text and
 * left-button clicks into messages through its Forward callback, which the window points at
 * PostToSim. The wanted zoom is kept in settings and reduced by ApplyZoom to what fits the screen.
 * Closing the window tells simvm, unless the close came from simvm.
 */
#include "companions/lcd/lcd_window.h"

#include "platform/png_file.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace {
constexpr char kSimClass[] = "SimClass";
constexpr char kSimTitle[] = "Sim";
// The window manager's frame before the window has one to measure: a title bar
// and thin borders.
constexpr int kFrameWidthGuess = 8;
constexpr int kFrameHeightGuess = 40;

// The largest zoom up to wanted (at least 1) at which the LCD and the window's
// own parts (menu bar, frame) fit into the free area of the screen.
int FittingZoom(int wanted, const LcdGeometry& lcd, const QSize& chrome, const QRect& available) {
    // Wanted is first clamped to 1..4 and then lowered one step at a time; zoom 1 is kept even if
    // it does not fit. Example: a 320 x 240 LCD with chrome 8 x 70 and 1366 x 700 available. Zoom
    // 4 needs 1288 x 1030 and zoom 3 needs 968 x 790, so both are too tall; zoom 2 needs 648 x 550
    // and is chosen.
    int zoom = std::clamp(wanted, 1, 4);
    while (zoom > 1 && (lcd.Width * zoom + chrome.width() > available.width() ||
                        lcd.Height * zoom + chrome.height() > available.height()))
        --zoom;
    return zoom;
}
// The keyboard's own number for the key where the platform gives one, else
// what Qt makes of it.
PhysicalKey PhysicalKeyOf(const QKeyEvent* event) {
    // The scan code is shifted above the 32 bits a Qt key code fills, which keeps the two kinds of
    // number apart.
    if (event->nativeScanCode()) return PhysicalKey(event->nativeScanCode()) << 32;
    return PhysicalKey(uint32_t(event->key()));
}
} // namespace

CLcdView::CLcdView(QWidget* parent) : QWidget(parent) {
    // Strong focus lets keys reach the view. The input method attribute makes composed text arrive
    // through inputMethodEvent. The opaque attribute holds because paintEvent paints over the
    // entire view every time.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CLcdView::SetZoom(int zoom) {
    m_zoom = std::clamp(zoom, 1, 4);
    // The fixed size is the LCD size times the zoom, so the main window's adjustSize follows the
    // view.
    setFixedSize(Geometry.Width * m_zoom, Geometry.Height * m_zoom);
    update();
}

void CLcdView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With smoothing off, each LCD pixel becomes a plain zoom x zoom square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The view shows black until the window hands it a picture, and again while that picture is
    // null, as after a geometry change.
    if (!m_image || m_image->isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(QRect(0, 0, m_image->width() * m_zoom, m_image->height() * m_zoom),
                          *m_image);
}

void CLcdView::Type(const QString& text) {
    if (!Forward) return;
    // One message per byte, so a double-byte character arrives as an input
    // method delivers it.
    for (uint8_t byte : TypedBytes(text.toStdString()))
        Forward(kImeCharacter, byte, 1);
}

void CLcdView::Send(const std::vector<KeyMessage>& messages) {
    if (!Forward) return;
    for (const KeyMessage& m : messages)
        Forward(m.Message, m.VirtualKey, m.LParam);
}

bool CLcdView::event(QEvent* event) {
    // Offered to the window's shortcuts first; left unaccepted, so they see it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key is seen here before any of the window's shortcuts take it, so m_keys knows it
        // was offered.
        m_keys.Offered(PhysicalKeyOf(key), key->key());
    }
    return QWidget::event(event);
}

void CLcdView::focusOutEvent(QFocusEvent* event) {
    m_keys.FocusLost();
    QWidget::focusOutEvent(event);
}

void CLcdView::keyPressEvent(QKeyEvent* event) {
    const uint32_t vk = windows_virtual_key(event->key(), event->modifiers());
    // m_keys decides which messages a press sends, from the physical key, the Qt key and the
    // virtual key. Text is typed only when Ctrl and Alt are up, so Ctrl+C sends key messages but
    // no character.
    Send(m_keys.Pressed(PhysicalKeyOf(event), event->key(), vk));
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) Type(event->text());
}

void CLcdView::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are dropped, so only the real release reaches m_keys.
    if (event->isAutoRepeat()) return;
    Send(m_keys.Released(PhysicalKeyOf(event), event->key(),
                         windows_virtual_key(event->key(), event->modifiers())));
}

void CLcdView::inputMethodEvent(QInputMethodEvent* event) {
    Type(event->commitString());
    event->accept();
}

QVariant CLcdView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return true;
    // A fixed 1 x 16 rectangle at the view's top-left is reported as the text cursor.
    if (query == Qt::ImCursorRectangle) return QRect(0, 0, 1, 16);
    return QWidget::inputMethodQuery(query);
}

void CLcdView::mousePressEvent(QMouseEvent* event) {
    // Only the left button is forwarded. wParam is 1 on press and double click and 0 on release,
    // and lParam carries the position scaled by the current zoom.
    if (event->button() != Qt::LeftButton || !Forward) return;
    const QPoint p = event->position().toPoint();
    Forward(kLeftButtonDown, 1, MouseLParam(p.x(), p.y(), m_zoom, Geometry));
}

void CLcdView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Forward) return;
    const QPoint p = event->position().toPoint();
    Forward(kLeftButtonUp, 0, MouseLParam(p.x(), p.y(), m_zoom, Geometry));
}

void CLcdView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Forward) return;
    const QPoint p = event->position().toPoint();
    Forward(kLeftButtonDoubleClick, 1, MouseLParam(p.x(), p.y(), m_zoom, Geometry));
}

CLcdWindow::CLcdWindow(const LcdGeometry& geometry, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("YelmLcd");
    m_dumpFolder = qEnvironmentVariable("QUILLO_LCD_DUMP");
    m_view = new CLcdView(this);
    // Geometry and Forward are in place before any input can arrive. The view keeps a pointer to
    // m_image, which the window owns for as long as the view exists.
    m_view->Geometry = geometry;
    m_view->Forward = [this](uint32_t m, uint32_t w, uint32_t l) { PostToSim(m, w, l); };
    m_view->SetSource(&m_image);
    setCentralWidget(m_view);
    // If this open fails, each Take tries again with the same geometry.
    m_frame.Open(geometry);

    QMenu* file = menuBar()->addMenu("文件(&F)");
    QAction* save = file->addAction("屏幕另存为 PNG(&S)...");
    connect(save, &QAction::triggered, this, &CLcdWindow::SaveScreenAs);
    file->addSeparator();
    file->addAction("关闭(&C)", this, &QWidget::close);

    QMenu* view = menuBar()->addMenu("查看(&V)");
    auto* zooms = new QActionGroup(this);
    // Each zoom action carries its factor as data. aboutToShow then checks the action matching the
    // view's present zoom, which can be lower than the wanted one.
    for (int z = 1; z <= 4; ++z) {
        QAction* a = view->addAction(QString("%1×").arg(z));
        a->setCheckable(true);
        a->setData(z);
        zooms->addAction(a);
        connect(a, &QAction::triggered, this, [this, z] { SetZoom(z); });
    }
    view->addSeparator();
    QAction* bigger = view->addAction("放大(&I)");
    // Ctrl+= is added beside the standard zoom-in keys.
    bigger->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(bigger, &QAction::triggered, this, [this] { SetZoom(m_view->Zoom() + 1); });
    QAction* smaller = view->addAction("缩小(&O)");
    smaller->setShortcut(QKeySequence::ZoomOut);
    connect(smaller, &QAction::triggered, this, [this] { SetZoom(m_view->Zoom() - 1); });
    connect(view, &QMenu::aboutToShow, this, [this, zooms] {
        for (QAction* a : zooms->actions())
            a->setChecked(a->data().toInt() == m_view->Zoom());
    });

    // The saved zoom, 2 when none is saved, is clamped in case the setting holds a value outside
    // 1..4.
    m_wantedZoom = std::clamp(QSettings("Quillo", "Lcd").value("zoom", 2).toInt(), 1, 4);
    ApplyZoom();
    m_view->setFocus();
}

void CLcdWindow::SetZoom(int zoom) {
    // The wanted zoom is stored as asked, even when ApplyZoom then shows a smaller one.
    m_wantedZoom = std::clamp(zoom, 1, 4);
    QSettings("Quillo", "Lcd").setValue("zoom", m_wantedZoom);
    ApplyZoom();
}

void CLcdWindow::ApplyZoom() {
    QScreen* shown = screen();
    // With no screen to measure, the wanted zoom is applied without fitting.
    if (!shown) {
        m_view->SetZoom(m_wantedZoom);
        adjustSize();
        return;
    }
    // The frame is known once the window manager has framed the window.
    QSize frame = frameGeometry().size() - geometry().size();
    // The frame is the outer size minus the inner size. While that is still empty, the guessed 8 x
    // 40 is used.
    if (frame.isEmpty()) frame = QSize(kFrameWidthGuess, kFrameHeightGuess);
    // Before the menu bar is shown, its height is taken from its size hint.
    const int menu = menuBar()->isVisible() ? menuBar()->height() : menuBar()->sizeHint().height();
    const QRect available = shown->availableGeometry();
    m_view->SetZoom(FittingZoom(m_wantedZoom, m_view->Geometry, frame + QSize(0, menu), available));
    adjustSize();
    // Grown in place, it is moved back onto the screen as far as it fits.
    if (isVisible()) {
        const QRect outer = frameGeometry();
        QPoint at = outer.topLeft();
        // Example: with available x from 0 to 1365 and a window 700 wide at x 900, min(900, 1366 -
        // 700) gives 666. When the window is wider than the screen, max keeps it at the left edge.
        at.setX(
            std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
        at.setY(
            std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
        if (at != outer.topLeft()) move(at);
    }
}

void CLcdWindow::ApplyGeometry() {
    // The old picture is dropped, so the view paints black until HandleMessage makes one at the
    // new size. The zoom is then fitted again for the new size.
    m_view->Geometry = m_frame.Geometry();
    m_image = QImage();
    m_view->update();
    ApplyZoom();
}

// The user's pictures folder the first time (as the desktop names it), then
// the folder last saved to; home when neither exists.
void CLcdWindow::SaveScreenAs() {
    QSettings settings("Quillo", "Lcd");
    QString folder = settings.value("saveFolder").toString();
    // A stored folder that no longer exists falls back to the pictures folder, then to home.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, "屏幕另存为", QDir(folder).filePath("screen.png"), "PNG 图片 (*.png)");
    if (path.isEmpty()) return;
    if (!SaveScreen(path)) {
        QMessageBox::warning(this, "YelmLcd", "无法保存文件 " + path);
        return;
    }
    // The folder is remembered only after a successful save.
    settings.setValue("saveFolder", QFileInfo(path).absolutePath());
}

int64_t CLcdWindow::HandleMessage(const WindowMessage& message) {
    switch (message.message) {
    case kFrameReadyMessage: {
        const LcdGeometry& g = m_frame.Geometry();
        // The image is rebuilt only when the size changes, so Take writes into the same buffer
        // frame after frame. RGB32 rows are exactly Width * 4 bytes, so Width * Height words fill
        // the image in order.
        if (m_image.width() != g.Width || m_image.height() != g.Height) {
            m_image = QImage(g.Width, g.Height, QImage::Format_RGB32);
            m_image.fill(Qt::black);
        }
        // Straight into the picture the view paints: one copy a frame.
        if (!m_frame.Take(reinterpret_cast<uint32_t*>(m_image.bits()))) return 0;
        m_view->update();
        if (!m_dumpFolder.isEmpty())
            SaveScreen(
                QString("%1/frame-%2.png").arg(m_dumpFolder).arg(m_dumped++, 5, 10, QChar('0')));
        return 1;
    }
    case kCopyDataMessage: {
        LcdGeometry geometry;
        // The record's tag arrives in lparam. A rejected record leaves the block and the picture
        // as they were and answers 0.
        if (!ParseScreenRecord(message.lparam, message.data, geometry)) return 0;
        m_frame.Open(geometry);
        ApplyGeometry();
        return 1;
    }
    case kCloseMessage:
        // The flag stops closeEvent from sending a close back to simvm.
        m_closedBySim = true;
        close();
        return 0;
    default:
        return 0;
    }
}

void CLcdWindow::PostToSim(uint32_t message, uint32_t wparam, uint32_t lparam) {
    WindowMessage m{message, wparam, lparam, {}};
    // The cached "Sim" window is tried first. If it is invalid or the post fails, the window is
    // looked up again and the message is posted once more. If it is still not found, the message
    // is dropped.
    if (m_sim.valid() && m_sim.post(m)) return;
    m_sim = find_window(kSimClass, kSimTitle);
    if (m_sim.valid()) m_sim.post(m);
}

bool CLcdWindow::SaveScreen(const QString& path) const {
    if (m_image.isNull()) return false;
    const int w = m_image.width(), h = m_image.height();
    // Each RGB32 word is split into three bytes, red first, for a 3-channel PNG.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(m_image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            uint8_t* out = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            out[0] = uint8_t(row[x] >> 16);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x]);
        }
    }
    return write_png_file(path.toStdString(),
                          PngImage{uint32_t(w), uint32_t(h), 3, std::move(rgb)});
}

void CLcdWindow::closeEvent(QCloseEvent* event) {
    // Closed by the user: the simulator has nothing left to show on, so it is
    // asked to close as well.
    if (!m_closedBySim) PostToSim(kCloseMessage, 0, 0);
    event->accept();
}
