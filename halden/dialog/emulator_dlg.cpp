#include "halden/dialog/emulator_dlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "compiler/compile_detail.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/program_warnings.h"
#include "compiler/source_compile.h"
#include "compiler/symbol_file.h"
#include "gui/about_box.h"
#include "gui/dialog_font.h"
#include "gui/dialog_units.h"
#include "gui/file_dialogs.h"
#include "gui/file_filters.h"
#include "gui/reference_viewer.h"
#include "gui/window_popups.h"
#include "halden/device/fonts.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/program_timer.h"
#include "halden/dialog/app_icon.h"
#include "halden/dialog/dialog_profile.h"
#include "halden/dialog/halden_title.h"
#include "halden/editor/source_editor.h"
#include "interp/emulator_start.h"
#include "interp/interp.h"
#include "interp/strict_checks.h"
#include "platform/byte_file.h"

namespace {
constexpr int MAX_CHARS = 255; // of each string exchanged with its control
constexpr int TIMER_PERIOD_MS = 10;
// How long closing waits for a run that is asked to stop.
constexpr auto STOP_WAIT = std::chrono::seconds(5);

const char* const PROFILE_SECTION = "FilePathHistory";
const char* const SOURCE_KEY = "SrcPathString";
const char* const DEST_KEY = "DestPathString";
const char* const SOURCE_FILTER =
    "Basic Source Files (*.bas;*.txt)|*.bas;*.txt|All Files (*.*)|*.*|";
const char* const DEST_FILTER = "Basic dest Files (*.bsc)|*.bsc|All Files (*.*)|*.*|";

const char* const VIEW_SECTION = "View";
const char* const ZOOM_KEY = "Zoom";
const char* const RECENT_SECTION = "RecentSources";

const char* const RUN_TEXT = " 运 行";
const char* const STOP_TEXT = " 停 止";

// The dialog the notifications of the interpreter thread reach, and the object in
// the dialog thread through which they are delivered. The relay lives as long as
// the process: the interpreter thread may hold a notification for it at any time.
std::atomic<CEmulatorDlg*> g_dialog{nullptr};
QObject* g_relay = nullptr;
std::atomic<bool> g_capsLockOn{false};

void deliver_to_dialog(int what) {
    if (QThread::currentThread() == g_relay->thread()) {
        if (CEmulatorDlg* dialog = g_dialog.load()) dialog->on_notify(what);
        return;
    }
    if (!g_dialog.load()) return;
    // Blocks until the dialog thread has handled it, as a sent window message does.
    QMetaObject::invokeMethod(
        g_relay,
        [what] {
            if (CEmulatorDlg* dialog = g_dialog.load()) dialog->on_notify(what);
        },
        Qt::BlockingQueuedConnection);
}

bool caps_lock_on() {
    return g_capsLockOn.load();
}

// Stop (Shift+F5) and zoom (Ctrl with plus, equals or minus) stay the dialog's
// while a program runs.
bool is_dialog_key_while_running(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_F5) return modifiers == Qt::ShiftModifier;
    if (key != Qt::Key_Plus && key != Qt::Key_Equal && key != Qt::Key_Minus) return false;
    return modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
}

QString recent_key(int index) {
    return QStringLiteral("Source%1").arg(index + 1);
}

// A path for the cores: UTF-8, cut to at most max_bytes without splitting a
// character.
std::string path_bytes(const QString& path, size_t max_bytes) {
    QByteArray bytes = path.toUtf8();
    size_t length = std::min(size_t(bytes.size()), max_bytes);
    while (length > 0 && length < size_t(bytes.size()) && (uint8_t(bytes[length]) & 0xC0) == 0x80)
        --length;
    return std::string(bytes.constData(), length);
}
} // namespace

const char* const KEY_LEGEND = "设备按键:\n"
                               "Enter  确认\n"
                               "Esc  结束程序\n"
                               "↑ ↓ ← →  方向键\n"
                               "Page Up / Page Down  上页 / 下页\n"
                               "Delete  删除键,Shift  切换键\n"
                               "字母、数字、空格、. + -  字符 (Caps Lock 切换大小写)\n"
                               "Shift+F5 停止运行";

std::optional<QString> choose_with_file_dialog(QWidget* parent, const FileChoice& choice) {
    QFileDialog dialog(parent, QStringLiteral("打开"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.default_extension);
    dialog.setNameFilters(name_filters_from_windows(choice.filter));
    if (!choice.initial.isEmpty()) {
        QFileInfo initial(choice.initial);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    prepare_file_chooser(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString default_destination(const QString& source) {
    QFileInfo info(source);
    QString suffix = info.suffix();
    QString stem = suffix.isEmpty() ? source : source.left(source.size() - suffix.size() - 1);
    return stem + QStringLiteral(".bsc");
}

CEmulatorDlg::CEmulatorDlg(const QString& font_directory, QWidget* parent)
    : QDialog(parent), m_fontDirectory(font_directory) {
    if (!g_relay) g_relay = new QObject;
    g_dialog = this;
    set_dialog_receiver(deliver_to_dialog);
    set_caps_lock_query(caps_lock_on);
    m_previousMessageSink = install_message_route();

    setWindowTitle(QString::fromUtf8(HALDEN_TITLE).left(19));
    setWindowIcon(app_icon());
    setFont(dialog_font());
    setAcceptDrops(true);
    close_popups_with(this);
    create_controls();
    create_actions();
    m_zoom = std::clamp(int(get_profile_string(VIEW_SECTION, ZOOM_KEY, QString()).toInt()),
                        MIN_ZOOM, MAX_ZOOM);
    lay_out();

    update_data(false);
    for (int& timer : m_timers)
        timer = startTimer(TIMER_PERIOD_MS, Qt::PreciseTimer);

    m_screen.Create(kScreenWidth, kScreenHeight);
    m_screen.set_sink([this](int x, int y, const ScreenBitmapInfo& info, const uint8_t* pixels) {
        Paint(x, y, info, pixels);
    });
    m_screen.SetInkColour(make_colour(0x00, 0x00, 0x0F));
    m_screen.Clear();
    start_emulator(&m_screen, m_fontDirectory.toStdString());
    update_controls();
    qApp->installEventFilter(this);
}

CEmulatorDlg::~CEmulatorDlg() {
    shut_down();
}

void CEmulatorDlg::create_controls() {
    DialogBaseUnits base = dialog_base_units(font());
    m_baseSize = dialog_units_to_pixels(base, 0, 0, 200, 195).size();

    auto button = [&](const char* text, int x, int y, int width, int height) {
        auto* made = new QPushButton(QString::fromUtf8(text), this);
        // The dialog has no default button, and none may look like one: Enter in
        // an edit closes the dialog.
        made->setAutoDefault(false);
        m_places.append({made, dialog_units_to_pixels(base, x, y, width, height)});
        return made;
    };
    auto edit = [&](int x, int y, int width, int height) {
        auto* made = new QLineEdit(this);
        m_places.append({made, dialog_units_to_pixels(base, x, y, width, height)});
        made->setMaxLength(MAX_CHARS);
        return made;
    };
    // In the order of the resource, which is also the tab order.
    m_runButton = button(" 运 行 ", 7, 95, 38, 14);
    m_sourceButton = button("源 文 件", 7, 120, 38, 14);
    m_destButton = button("目标文件", 7, 142, 38, 14);
    m_compileButton = button(" 编   译", 7, 164, 38, 14);
    m_sourceEdit = edit(50, 121, 143, 14);
    m_destEdit = edit(50, 142, 143, 14);
    m_messageEdit = edit(50, 163, 143, 14);
    // Read-only rather than disabled: the text keeps its full contrast and can be
    // selected and copied.
    m_messageEdit->setReadOnly(true);

    connect(m_runButton, &QPushButton::clicked, this, [this] { on_run_stop(); });
    connect(m_sourceButton, &QPushButton::clicked, this, [this] { on_choose_source(); });
    connect(m_destButton, &QPushButton::clicked, this, [this] { on_choose_dest(); });
    connect(m_compileButton, &QPushButton::clicked, this, [this] { on_compile(); });
}

void CEmulatorDlg::create_actions() {
    auto action = [&](const char* text, const QList<QKeySequence>& keys, auto handler) {
        auto* made = new QAction(QString::fromUtf8(text), this);
        made->setShortcuts(keys);
        made->setShortcutContext(Qt::WindowShortcut);
        connect(made, &QAction::triggered, this, handler);
        addAction(made);
        return made;
    };
    m_compileRunAction =
        action("编译并运行(&R)", {QKeySequence(Qt::Key_F5)}, [this] { on_compile_and_run(); });
    m_stopAction = action("停止(&S)", {QKeySequence(Qt::SHIFT | Qt::Key_F5)}, [this] {
        if (g_runState != RUN_IDLE) on_run_stop();
    });
    m_compileAction =
        action("编译(&B)", {QKeySequence(Qt::CTRL | Qt::Key_B)}, [this] { on_compile(); });
    m_chooseSourceAction = action("选择源文件(&O)...", {QKeySequence(Qt::CTRL | Qt::Key_O)},
                                  [this] { on_choose_source(); });
    m_zoomInAction = action(
        "放大(&I)", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { set_zoom(m_zoom + 1); });
    m_zoomOutAction = action("缩小(&U)", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                             [this] { set_zoom(m_zoom - 1); });
    m_referenceAction =
        action("语言参考(&H)...", {QKeySequence(Qt::Key_F1)}, [this] { show_reference(); });
    m_aboutAction = action("关于 halden(&A)...", {}, [this] { show_about(); });
    m_editAction = action("编辑源文件(&E)...", {QKeySequence(Qt::CTRL | Qt::Key_E)},
                          [this] { open_editor(); });
}

CSourceEditor* CEmulatorDlg::editor() const {
    return m_editor;
}

CSourceEditor* CEmulatorDlg::open_editor(const QString& source) {
    update_data(true);
    const QString path = source.isEmpty() ? m_sourcePath : source;
    if (m_editor) {
        // One editor: a source other than its own is opened in it once its
        // changes are saved or given up.
        if (!path.isEmpty() && QFileInfo(path).absoluteFilePath() != m_editor->file_path() &&
            m_editor->may_close())
            m_editor->open_file(path);
    } else {
        // A window of its own that the dialog owns, so that it takes input
        // while the dialog runs modally.
        m_editor = new CSourceEditor(this);
        m_editor->setWindowFlag(Qt::Window);
        // Closed, it is gone: text given up is not shown again.
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        // A program's messages and the compiler's share one route: the
        // editor's compiles wait while a program runs.
        m_editor->set_diagnostics_gate([] { return g_runState == RUN_IDLE; });
        m_editor->set_run_handler([this](const QString& saved) {
            // As if chosen: an empty destination, or one named after the
            // previous source, follows it; one the user chose stays.
            choose_source(saved);
            on_compile_and_run();
            // The keys are the program's once it runs: they go to the dialog.
            if (g_runState != RUN_IDLE) {
                raise();
                activateWindow();
            }
        });
        // Beside the dialog on its right, or as far right as the screen allows.
        const QRect room = screen()->availableGeometry();
        QSize size = m_editor->size().boundedTo(room.size() - QSize(16, 48));
        m_editor->resize(size);
        const QRect frame = frameGeometry();
        int x = frame.right() + 8;
        if (x + size.width() + 16 > room.right()) {
            const int left = frame.left() - 8 - size.width() - 16;
            x = left >= room.left() ? left
                                    : std::max(room.left(), room.right() - size.width() - 16);
        }
        int y = std::clamp(frame.top(), room.top(),
                           std::max(room.top(), room.bottom() - size.height() - 48));
        m_editor->move(x, y);
        // Shown first, so that a question about a recovery copy stands on it.
        m_editor->show();
        bool opened = !path.isEmpty() && m_editor->open_file(path);
        if (!opened) m_editor->offer_untitled_recovery();
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
    return m_editor;
}

QRect CEmulatorDlg::screen_rect() const {
    return QRect(SCREEN_LEFT, SCREEN_TOP, kScreenWidth * m_zoom, kScreenHeight * m_zoom);
}

void CEmulatorDlg::lay_out() {
    // The dialog grows by what the screen grows; the controls below it move down
    // with its bottom edge and the edits stretch with its right edge.
    const int grow_x = kScreenWidth * (m_zoom - 1);
    const int grow_y = kScreenHeight * (m_zoom - 1);
    for (const auto& [widget, place] : m_places) {
        QRect moved = place.translated(0, grow_y);
        if (qobject_cast<QLineEdit*>(widget)) moved.setWidth(place.width() + grow_x);
        widget->setGeometry(moved);
    }
    setFixedSize(m_baseSize + QSize(grow_x, grow_y));
    update();
}

void CEmulatorDlg::set_zoom(int zoom) {
    zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    lay_out();
    write_profile_string(VIEW_SECTION, ZOOM_KEY, QString::number(m_zoom));
}

QWidget* CEmulatorDlg::control(int id) const {
    switch (id) {
    case IDC_RUN:
        return m_runButton;
    case IDC_CHOOSE_SOURCE:
        return m_sourceButton;
    case IDC_CHOOSE_DEST:
        return m_destButton;
    case IDC_COMPILE:
        return m_compileButton;
    case IDC_SOURCE_PATH:
        return m_sourceEdit;
    case IDC_DEST_PATH:
        return m_destEdit;
    case IDC_MESSAGE:
        return m_messageEdit;
    default:
        return nullptr;
    }
}

void CEmulatorDlg::set_paths(const QString& source, const QString& destination) {
    m_sourcePath = source.left(MAX_CHARS);
    m_destPath = destination.left(MAX_CHARS);
    update_data(false);
}

void CEmulatorDlg::update_data(bool save) {
    if (save) {
        m_message = m_messageEdit->text().left(MAX_CHARS);
        m_sourcePath = m_sourceEdit->text().left(MAX_CHARS);
        m_destPath = m_destEdit->text().left(MAX_CHARS);
    } else {
        m_messageEdit->setText(m_message);
        m_sourceEdit->setText(m_sourcePath);
        m_destEdit->setText(m_destPath);
    }
}

void CEmulatorDlg::show_message_look() {
    QPalette look = m_messageEdit->palette();
    const QPalette normal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        look.setColor(group, QPalette::Text,
                      m_messageIsError ? MESSAGE_ERROR_COLOUR
                                       : normal.color(group, QPalette::Text));
    m_messageEdit->setPalette(look);
}

void CEmulatorDlg::update_controls() {
    bool idle = g_runState == RUN_IDLE;
    m_runButton->setText(QString::fromUtf8(idle ? RUN_TEXT : STOP_TEXT));
    for (QWidget* widget :
         {static_cast<QWidget*>(m_sourceButton), static_cast<QWidget*>(m_destButton),
          static_cast<QWidget*>(m_compileButton), static_cast<QWidget*>(m_sourceEdit),
          static_cast<QWidget*>(m_destEdit)})
        widget->setEnabled(idle);
    for (QAction* action : {m_compileRunAction, m_compileAction, m_chooseSourceAction})
        action->setEnabled(idle);
    m_stopAction->setEnabled(!idle);
}

std::optional<QString> CEmulatorDlg::choose_file(const char* key, const char* extension,
                                                 const char* filter) {
    if (g_runState != RUN_IDLE) return {};
    FileChoice choice{get_profile_string(PROFILE_SECTION, key, QString()),
                      QString::fromUtf8(extension), QString::fromUtf8(filter)};
    return m_chooseFile(this, choice);
}

void CEmulatorDlg::on_choose_source() {
    if (std::optional<QString> chosen = choose_file(SOURCE_KEY, "bas", SOURCE_FILTER))
        choose_source(*chosen);
}

void CEmulatorDlg::on_choose_dest() {
    if (std::optional<QString> chosen = choose_file(DEST_KEY, "bsc", DEST_FILTER))
        choose_dest(*chosen);
}

void CEmulatorDlg::choose_source(const QString& path) {
    update_data(true);
    // A destination named after the old source follows the new one; one the user
    // typed or chose stays.
    const bool derived =
        m_destPath.isEmpty() || (!m_sourcePath.isEmpty() &&
                                 m_destPath == default_destination(m_sourcePath).left(MAX_CHARS));
    m_sourcePath = path.left(MAX_CHARS);
    if (derived) m_destPath = default_destination(m_sourcePath).left(MAX_CHARS);
    update_data(false);
    write_profile_string(PROFILE_SECTION, SOURCE_KEY, path);
    remember_recent_source(path);
}

void CEmulatorDlg::choose_dest(const QString& path) {
    update_data(true);
    m_destPath = path.left(MAX_CHARS);
    update_data(false);
    write_profile_string(PROFILE_SECTION, DEST_KEY, path);
}

QStringList CEmulatorDlg::recent_sources() {
    QStringList sources;
    for (int i = 0; i < MAX_RECENT_SOURCES; ++i) {
        QString path = get_profile_string(RECENT_SECTION, recent_key(i).toUtf8().constData(), {});
        if (!path.isEmpty() && !sources.contains(path)) sources << path;
    }
    return sources;
}

void CEmulatorDlg::remember_recent_source(const QString& path) {
    if (path.isEmpty()) return;
    QStringList sources = recent_sources();
    sources.removeAll(path);
    sources.prepend(path);
    for (int i = 0; i < MAX_RECENT_SOURCES; ++i)
        write_profile_string(RECENT_SECTION, recent_key(i).toUtf8().constData(), sources.value(i));
}

void CEmulatorDlg::on_compile() {
    if (g_runState != RUN_IDLE) return;
    update_data(true);
    // The compiler reports through show_message, which reaches on_notify at once;
    // a compile that shows nothing (no destination name) has failed.
    // The editor's diagnostics compile on a worker thread: one compile at a time.
    std::unique_lock<std::mutex> compiling(compiler_mutex());
    m_compiling = true;
    m_compileSucceeded = false;
    CompileMessage outcome =
        compile_source_file(path_bytes(m_sourcePath, MAX_CHARS), path_bytes(m_destPath, MAX_CHARS));
    m_compiling = false;
    m_compileSucceeded = outcome == MSG_SUCCESS;
    // The message stays as the compiler gave it; why it failed, or what the
    // program may not mean, follows it.
    QString more = QString::fromStdString(last_compile_detail());
    if (m_compileSucceeded) {
        remember_recent_source(m_sourcePath);
        std::vector<ProgramWarning> warnings;
        find_file_warnings(path_bytes(m_sourcePath, MAX_CHARS), warnings);
        compiling.unlock();
        QStringList lines;
        for (const ProgramWarning& w : warnings)
            lines << QString::fromStdString(with_line(w.line, w.text));
        if (!lines.isEmpty()) {
            m_message += QString::fromUtf8("  ") +
                         QString::fromUtf8("警告 %1 条：").arg(lines.size()) + lines.front();
            update_data(false);
            // The line is narrow: its start, the compiler's message, shows.
            m_messageEdit->setCursorPosition(0);
        }
        more = lines.join('\n');
    }
    m_messageEdit->setToolTip(more);
}

void CEmulatorDlg::on_compile_and_run() {
    if (g_runState != RUN_IDLE) return;
    update_data(true);
    QFileInfo source(m_sourcePath);
    QFileInfo dest(m_destPath);
    // A failed compile leaves the destination empty, and newer than the source. A
    // .bsc counts as current only when its line table says it was made from this
    // source as it is now: another program's .bsc may well be newer.
    if (m_destPath.isEmpty() || !dest.exists() || dest.size() == 0 ||
        (source.exists() && source.lastModified() > dest.lastModified()) ||
        (!m_sourcePath.isEmpty() &&
         !bsc_made_from(path_bytes(m_destPath, MAX_CHARS), path_bytes(m_sourcePath, MAX_CHARS)))) {
        on_compile();
        if (!m_compileSucceeded) return;
    }
    on_run_stop();
}

void CEmulatorDlg::on_run_stop() {
    update_data(true);
    if (g_runState == RUN_IDLE) {
        // The program's messages take the route an editor's compile may hold.
        if (m_editor) m_editor->finish_diagnostics();
        set_run_path(path_bytes(m_destPath, RUN_PATH_SIZE - 1));
        arm_strict_checks();
        m_heldModifiers.clear();
        m_runPending = true;
        g_runState = RUN_REQUESTED;
    } else {
        g_runState = RUN_IDLE;
    }
    // Also wakes an interpreter thread asleep in a key wait, so that it sees a stop.
    signal_worker();
    update_controls();
}

// The strict checks name arrays and counters through the symbol file beside the
// program, when it belongs to it; without one only arithmetic is checked.
void CEmulatorDlg::arm_strict_checks() {
    StrictSites sites;
    if (m_strict) {
        std::vector<uint8_t> bsc;
        SymbolTable table;
        // No .bsc is larger than the compiler's 2 MiB code buffer.
        if (read_whole_file(g_runPath, bsc, 2u << 20) &&
            load_symbol_file(g_runPath, bsc.data(), bsc.size(), table) == SymbolLoad::loaded)
            for (const CodeSite& site : table.sites)
                sites[site.offset] = {site.name, site.extent1, site.extent2};
    }
    set_strict_checks(m_strict, std::move(sites));
}

bool CEmulatorDlg::run_pending() const {
    // A stop that came before the interpreter thread took the run up leaves it
    // asleep in its idle wait, and no end of the run is reported.
    return m_runPending && !(g_runState == RUN_IDLE && g_wakeEvent.has_blocked_waiter());
}

void CEmulatorDlg::on_notify(int what) {
    if (what == NOTIFY_RUN_ENDED) {
        m_runPending = false;
        // The interpreter thread waits inside the notification: its end code and
        // place stay put while they are read.
        if (const char* text = run_error_text(run_end_code())) {
            if (int line = source_line_of(g_runPath, run_end_offset())) {
                m_message = QString::fromStdString(with_line(line, text));
                if (m_editor && QFileInfo(m_editor->file_path()).absoluteFilePath() ==
                                    QFileInfo(m_sourcePath).absoluteFilePath())
                    m_editor->show_run_error(line, m_message);
                m_messageIsError = true;
                m_messageEdit->setToolTip({});
                update_data(false);
                show_message_look();
            }
        }
        update_controls();
    } else if (what == NOTIFY_MESSAGE) {
        m_message = QString::fromStdString(g_message);
        // The look is chosen as the message arrives, before compile_file returns.
        if (m_compiling) m_compileSucceeded = g_message == g_compileMessages[MSG_SUCCESS];
        m_messageIsError = m_compiling && !m_compileSucceeded;
        update_data(false);
        show_message_look();
    }
}

void CEmulatorDlg::Paint(int x, int y, const ScreenBitmapInfo& info, const uint8_t* pixels) {
    if (!pixels || info.width <= 0 || info.height <= 0) return;
    if (m_frame.width() != info.width || m_frame.height() != info.height)
        m_frame = QImage(info.width, info.height, QImage::Format_BGR888);
    const size_t row_bytes = size_t(info.width) * 3;
    for (int row = 0; row < info.height; ++row)
        std::memcpy(m_frame.scanLine(row), pixels + size_t(info.height - 1 - row) * row_bytes,
                    row_bytes);
    m_framePlace = QPoint(x, y);
    update(QRect(m_framePlace, m_frame.size() * m_zoom));
}

void CEmulatorDlg::paintEvent(QPaintEvent*) {
    if (m_frame.isNull()) return;
    QPainter painter(this);
    // Each device pixel becomes a square of zoom × zoom pixels, never blurred.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(m_framePlace, m_frame.size() * m_zoom), m_frame);
}

void CEmulatorDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timers[0] && event->timerId() != m_timers[1]) {
        QDialog::timerEvent(event);
        return;
    }
    timer_message();
    m_screen.Show(SCREEN_LEFT, SCREEN_TOP);
}

bool CEmulatorDlg::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (screen_rect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromUtf8(KEY_LEGEND), this,
                               screen_rect());
        else
            QToolTip::hideText();
        return true;
    }
    return QDialog::event(event);
}

QString CEmulatorDlg::dropped_path(const QMimeData* mime) const {
    if (g_runState != RUN_IDLE || !mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile()) return {};
    QString path = url.toLocalFile();
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("bas") || suffix == QStringLiteral("txt") ||
        suffix == QStringLiteral("bsc"))
        return path;
    return {};
}

void CEmulatorDlg::take_dropped(const QString& path) {
    if (QFileInfo(path).suffix().toLower() == QStringLiteral("bsc"))
        choose_dest(path);
    else
        choose_source(path);
}

bool CEmulatorDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        // Files dropped anywhere on the dialog, the edits included, choose a
        // source or a destination.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        QString path = dropped_path(drop->mimeData());
        if (path.isEmpty()) return false;
        drop->acceptProposedAction();
        if (type == QEvent::Drop) take_dropped(path);
        return true;
    }
    // Held modifiers the user took to another window were meant for the program.
    if (type == QEvent::WindowDeactivate && watched == this) {
        if (g_runState != RUN_IDLE) give_to_program(m_heldModifiers.take());
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        // The program sees no releases; a modifier's ends its wait.
        if (g_runState != RUN_IDLE && !key->isAutoRepeat()) {
            uint32_t code = windows_virtual_key(key->key(), key->modifiers());
            if (HeldModifiers::holds(code)) give_to_program(m_heldModifiers.released(code));
        }
        return false;
    }
    if (type == QEvent::KeyPress) {
        m_capsLock.key_pressed(key->key(), key->modifiers(), key->text());
        g_capsLockOn = m_capsLock.on();
    }
    if (g_runState == RUN_IDLE || is_system_key(key->key(), key->modifiers())) return false;
    if (is_dialog_key_while_running(key->key(), key->modifiers())) {
        m_heldModifiers.used_by_window(key->modifiers().testFlag(Qt::ControlModifier),
                                       key->modifiers().testFlag(Qt::ShiftModifier));
        return false;
    }
    // While a program runs every other key is the program's, auto-repeats
    // included, and none reaches the dialog; keys Windows has no code for are
    // dropped. Ctrl and Shift wait until the next key shows whether they belong
    // to one of the dialog's own combinations.
    if (type == QEvent::KeyPress) {
        uint32_t code = windows_virtual_key(key->key(), key->modifiers());
        if (HeldModifiers::holds(code)) {
            m_heldModifiers.pressed(code);
        } else if (code) {
            std::vector<uint32_t> keys = m_heldModifiers.take();
            keys.push_back(code);
            give_to_program(keys);
        }
    }
    event->accept();
    return true;
}

void CEmulatorDlg::give_to_program(const std::vector<uint32_t>& codes) {
    if (codes.empty()) return;
    for (uint32_t code : codes)
        key_push(1, code, m_capsLock.on() ? 1 : 0);
    signal_worker();
}

void CEmulatorDlg::keyPressEvent(QKeyEvent* event) {
    // Without a default button, Enter on a push button presses it and Enter
    // anywhere else ends the dialog.
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QMenu* CEmulatorDlg::create_context_menu() {
    auto* menu = new QMenu(this);
    menu->addAction(m_compileRunAction);
    menu->addAction(m_stopAction);
    menu->addAction(m_compileAction);
    menu->addAction(m_chooseSourceAction);
    menu->addAction(m_editAction);

    QMenu* recent = menu->addMenu(QStringLiteral("最近的源文件(&F)"));
    const QStringList sources = recent_sources();
    for (int i = 0; i < sources.size(); ++i) {
        const QString path = sources[i];
        QString shown = path;
        shown.replace('&', QStringLiteral("&&")); // a path's '&' is no mnemonic
        recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this,
                          [this, path] { choose_source(path); });
    }
    recent->setEnabled(!sources.isEmpty() && g_runState == RUN_IDLE);

    menu->addSeparator();
    menu->addAction(m_zoomInAction);
    menu->addAction(m_zoomOutAction);
    auto* sizes = new QActionGroup(menu);
    for (int zoom = MIN_ZOOM; zoom <= MAX_ZOOM; ++zoom) {
        QAction* size = menu->addAction(QStringLiteral("%1×").arg(zoom), this,
                                        [this, zoom] { set_zoom(zoom); });
        size->setCheckable(true);
        size->setChecked(zoom == m_zoom);
        sizes->addAction(size);
    }

    menu->addSeparator();
    QAction* strict =
        menu->addAction(QStringLiteral("严格检查(&C)"), this, [this](bool on) { m_strict = on; });
    strict->setCheckable(true);
    strict->setChecked(m_strict);
    strict->setToolTip(
        QStringLiteral("数组下标越界、FOR 计数器越过 32767、16 位运算溢出时结束运行"));
    menu->addAction(QStringLiteral("按键对照(&K)..."), this, [this] { show_key_map(); });
    menu->addAction(m_referenceAction);
    menu->addAction(m_aboutAction);
    return menu;
}

void CEmulatorDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = create_context_menu();
    menu->exec(event->globalPos());
    delete menu;
}

void CEmulatorDlg::show_key_map() {
    // A box of its own: a message box without an icon keeps the icon's column on
    // the left, and its long lines run up against the right edge.
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("按键对照"));
    auto* layout = new QVBoxLayout(&box);
    const int margin = 2 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QString::fromUtf8(KEY_LEGEND), &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.exec();
}

void CEmulatorDlg::show_reference() {
    open_reference_page(reference_word_for_f1(), this);
}

QString CEmulatorDlg::reference_word_for_f1() const {
    // The word under the pointer or the text cursor in the message line, else
    // the first word the message or its detail (the tooltip) names.
    const QMap<QString, QString> words = reference_words(reference_folder());
    const QString text = m_messageEdit->text();
    const QPoint pointer = m_messageEdit->mapFromGlobal(QCursor::pos());
    QString word;
    if (m_messageEdit->rect().contains(pointer))
        word = reference_word_at(text, m_messageEdit->cursorPositionAt(pointer), words);
    if (word.isEmpty() && m_messageEdit->hasFocus())
        word = reference_word_at(text, m_messageEdit->cursorPosition(), words);
    const QString said = text + u'\n' + m_messageEdit->toolTip();
    for (int at = 0; word.isEmpty() && at < said.size(); ++at)
        if (at == 0 || !said[at - 1].isLetterOrNumber()) word = reference_word_at(said, at, words);
    return word;
}

void CEmulatorDlg::show_about() {
    CAboutBox about(QStringLiteral("关于 halden"), QString::fromUtf8(HALDEN_TITLE),
                    draw_app_icon(48), this);
    about.exec();
}

void CEmulatorDlg::done(int result) {
    // The editor's unsaved text is asked about first; cancelled, both stay.
    if (m_editor && m_editor->isVisible() && !m_editor->close()) return;
    shut_down();
    QDialog::done(result);
}

void CEmulatorDlg::shut_down() {
    if (m_shutDown) return;
    m_shutDown = true;
    qApp->removeEventFilter(this);
    for (int timer : m_timers)
        killTimer(timer);
    // A run still going on is stopped and waited for, so that the interpreter
    // thread no longer draws on this screen or reads the fonts.
    if (m_runPending) {
        g_runState = RUN_IDLE;
        signal_worker();
        auto deadline = std::chrono::steady_clock::now() + STOP_WAIT;
        while (run_pending() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::sendPostedEvents(g_relay, QEvent::MetaCall);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CEmulatorDlg* self = this;
    g_dialog.compare_exchange_strong(self, nullptr);
    set_message_sink(std::move(m_previousMessageSink));
    free_fonts();
}
