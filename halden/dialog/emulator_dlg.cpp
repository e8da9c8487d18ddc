#include "halden/dialog/emulator_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "compiler/compile_driver.h"
#include "gui/dialog_units.h"
#include "halden/device/fonts.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/program_timer.h"
#include "halden/dialog/about_dlg.h"
#include "halden/dialog/app_icon.h"
#include "halden/dialog/emulator_app.h"
#include "halden/dialog/halden_title.h"
#include "interp/emulator_start.h"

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

// The dialog font: "宋体" 9 point. Where the desktop has no face of that name, a
// serif face with the Chinese characters stands in for it.
QFont dialog_font() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN"),
                                                            QStringLiteral("AR PL SungtiL GB"),
                                                            QStringLiteral("Noto Serif CJK SC"),
                                                            QStringLiteral("WenQuanYi Zen Hei")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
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

QStringList qt_name_filters(const QString& windows_filter) {
    QStringList parts = windows_filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        qsizetype open = description.indexOf(QStringLiteral(" ("));
        if (open >= 0) description.truncate(open);
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    return filters;
}

std::optional<QString> choose_with_file_dialog(QWidget* parent, const FileChoice& choice) {
    QFileDialog dialog(parent, QStringLiteral("打开"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(choice.default_extension);
    dialog.setNameFilters(qt_name_filters(choice.filter));
    if (!choice.initial.isEmpty()) {
        QFileInfo initial(choice.initial);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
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
    create_controls();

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
    setFixedSize(dialog_units_to_pixels(base, 0, 0, 200, 195).size());

    auto button = [&](const char* text, int x, int y, int width, int height) {
        auto* made = new QPushButton(QString::fromUtf8(text), this);
        made->setGeometry(dialog_units_to_pixels(base, x, y, width, height));
        return made;
    };
    auto edit = [&](int x, int y, int width, int height) {
        auto* made = new QLineEdit(this);
        made->setGeometry(dialog_units_to_pixels(base, x, y, width, height));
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
    m_messageEdit->setEnabled(false);

    connect(m_runButton, &QPushButton::clicked, this, [this] { on_run_stop(); });
    connect(m_sourceButton, &QPushButton::clicked, this, [this] { on_choose_source(); });
    connect(m_destButton, &QPushButton::clicked, this, [this] { on_choose_dest(); });
    connect(m_compileButton, &QPushButton::clicked, this, [this] { on_compile(); });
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

void CEmulatorDlg::update_controls() {
    bool idle = g_runState == RUN_IDLE;
    m_runButton->setText(QString::fromUtf8(idle ? RUN_TEXT : STOP_TEXT));
    for (QWidget* widget :
         {static_cast<QWidget*>(m_sourceButton), static_cast<QWidget*>(m_destButton),
          static_cast<QWidget*>(m_compileButton), static_cast<QWidget*>(m_sourceEdit),
          static_cast<QWidget*>(m_destEdit)})
        widget->setEnabled(idle);
}

void CEmulatorDlg::choose_file(const char* key, const char* extension, const char* filter,
                               QString& path) {
    FileChoice choice{CEmulatorApp::get_profile_string(PROFILE_SECTION, key, QString()),
                      QString::fromUtf8(extension), QString::fromUtf8(filter)};
    std::optional<QString> chosen = m_chooseFile(this, choice);
    if (!chosen) return;
    path = chosen->left(MAX_CHARS);
    update_data(false);
    CEmulatorApp::write_profile_string(PROFILE_SECTION, key, *chosen);
}

void CEmulatorDlg::on_choose_source() {
    choose_file(SOURCE_KEY, "bas", SOURCE_FILTER, m_sourcePath);
}

void CEmulatorDlg::on_choose_dest() {
    choose_file(DEST_KEY, "bsc", DEST_FILTER, m_destPath);
}

void CEmulatorDlg::on_compile() {
    update_data(true);
    // The compiler reports through show_message, which reaches on_notify at once.
    compile_file(path_bytes(m_sourcePath, MAX_CHARS), path_bytes(m_destPath, MAX_CHARS));
}

void CEmulatorDlg::on_run_stop() {
    update_data(true);
    if (g_runState == RUN_IDLE) {
        set_run_path(path_bytes(m_destPath, RUN_PATH_SIZE - 1));
        m_runPending = true;
        g_runState = RUN_REQUESTED;
    } else {
        g_runState = RUN_IDLE;
    }
    // Also wakes an interpreter thread asleep in a key wait, so that it sees a stop.
    signal_worker();
    update_controls();
}

void CEmulatorDlg::on_notify(int what) {
    if (what == NOTIFY_RUN_ENDED) {
        m_runPending = false;
        update_controls();
    } else if (what == NOTIFY_MESSAGE) {
        m_message = QString::fromStdString(g_message);
        update_data(false);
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
    update(QRect(m_framePlace, m_frame.size()));
}

void CEmulatorDlg::paintEvent(QPaintEvent*) {
    if (m_frame.isNull()) return;
    QPainter painter(this);
    painter.drawImage(m_framePlace, m_frame);
}

void CEmulatorDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timers[0] && event->timerId() != m_timers[1]) {
        QDialog::timerEvent(event);
        return;
    }
    timer_message();
    m_screen.Show(SCREEN_LEFT, SCREEN_TOP);
}

bool CEmulatorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        m_capsLock.key_pressed(key->key(), key->modifiers(), key->text());
        g_capsLockOn = m_capsLock.on();
    }
    if (g_runState == RUN_IDLE || is_system_key(key->key(), key->modifiers())) return false;
    // While a program runs every key is the program's, auto-repeats included, and
    // none reaches the dialog; keys Windows has no code for are dropped.
    if (event->type() == QEvent::KeyPress) {
        if (uint32_t code = windows_virtual_key(key->key(), key->modifiers())) {
            key_push(1, code, m_capsLock.on() ? 1 : 0);
            signal_worker();
        }
    }
    event->accept();
    return true;
}

void CEmulatorDlg::keyPressEvent(QKeyEvent* event) {
    // Without a default button, Enter outside a push button ends the dialog.
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CEmulatorDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 halden(&A)..."), this, [this] { show_about(); });
    menu.exec(event->globalPos());
}

void CEmulatorDlg::show_about() {
    CAboutDlg about(this);
    about.exec();
}

void CEmulatorDlg::done(int result) {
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
        while (m_runPending && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::sendPostedEvents(g_relay, QEvent::MetaCall);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CEmulatorDlg* self = this;
    g_dialog.compare_exchange_strong(self, nullptr);
    set_message_sink(std::move(m_previousMessageSink));
    free_fonts();
}
