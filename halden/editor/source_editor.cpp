/*
 * Runs the editing window for one source file. It loads and decodes the file, saves it back in the
 * file's own encoding (offering UTF-8 when GB2312 lacks a character), keeps a recovery copy of
 * unsaved text, and notices changes that other programs make on disk. Each edit restarts a
 * single-shot timer; when it fires, start_diagnostics encodes the text, runs the diagnoser on a
 * worker thread and posts the result back to the GUI thread. There, show_diagnostics drops any
 * result whose generation is stale, then fills the problem list, the outline and the completion
 * names. Only one diagnosis runs at a time; a request made meanwhile sets a pending flag and runs
 * after the current one reports. Size, time and SHA-256 of the file are remembered after each load
 * and save, so a watcher event or a window activation can tell a real change from a touch.
 */
#include "halden/editor/source_editor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <unistd.h>

#include "gui/reference_viewer.h"
#include "halden/editing/quillo_words.h"
#include "halden/editing/recovery_copy.h"
#include "halden/editor/code_edit.h"
#include "halden/editor/find_replace_dlg.h"
#include "platform/byte_file.h"
#include "platform/replacing_file.h"

namespace {
// The pause after the last key before the diagnostics run.
constexpr int DIAGNOSTICS_PAUSE_MS = 300;
// How often unsaved text is copied to the recovery folder.
constexpr int RECOVERY_PERIOD_MS = 3000;
// Larger files are refused rather than read whole.
constexpr size_t MAX_SOURCE_BYTES = size_t(64) << 20;

const char* const TITLE = "halden 编辑器";
// Passed as the save dialog's filter, in description|pattern pairs.
const char* const SOURCE_FILTER =
    "Basic Source Files (*.bas;*.txt)|*.bas;*.txt|All Files (*.*)|*.*|";

// The core works on UTF-8, and toStdString gives the QString's UTF-8 bytes.
std::string utf8_of(const QString& text) {
    return text.toStdString();
}

// Splits on '\n' only. "a\nb\n" gives "a", "b" and "", and empty text gives one empty line. The
// views point into text, so text must outlive the returned vector.
std::vector<std::string_view> lines_of(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view all(text);
    size_t start = 0;
    for (;;) {
        size_t end = all.find('\n', start);
        lines.push_back(all.substr(start, end == all.npos ? all.npos : end - start));
        if (end == all.npos) break;
        start = end + 1;
    }
    return lines;
}

// A question with the editor's own button texts; gives the button pressed.
QMessageBox::StandardButton
ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
    const std::vector<std::pair<QMessageBox::StandardButton, QString>>& names,
    QMessageBox::StandardButton default_button) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(TITLE), text, buttons, parent);
    // Each button named here must be among buttons, because the pointer that button() returns is
    // used without a check.
    for (const auto& [button, name] : names)
        box.button(button)->setText(name);
    box.setDefaultButton(default_button);
    // For standard buttons, exec returns the pressed button's StandardButton value.
    return QMessageBox::StandardButton(box.exec());
}

void tell(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(TITLE), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}
} // namespace

CSourceEditor::CSourceEditor(QWidget* parent) : QMainWindow(parent) {
    m_edit = new CCodeEdit(this);
    m_problems = new QListWidget(this);
    m_outline = new QListWidget(this);
    m_outline->setMaximumWidth(240);

    auto* text_and_problems = new QSplitter(Qt::Vertical, this);
    text_and_problems->addWidget(m_edit);
    text_and_problems->addWidget(m_problems);
    text_and_problems->setStretchFactor(0, 5);
    text_and_problems->setStretchFactor(1, 1);
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(m_outline);
    main->addWidget(text_and_problems);
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 4);
    setCentralWidget(main);
    main->setSizes({160, 600});
    text_and_problems->setSizes({480, 90});

    m_position = new QLabel(this);
    m_encoding = new QLabel(this);
    statusBar()->addPermanentWidget(m_position);
    statusBar()->addPermanentWidget(m_encoding);

    m_diagnosticsTimer = new QTimer(this);
    m_diagnosticsTimer->setSingleShot(true);
    m_diagnosticsTimer->setInterval(DIAGNOSTICS_PAUSE_MS);
    connect(m_diagnosticsTimer, &QTimer::timeout, this, [this] { start_diagnostics(); });
    // The folder is looked up once and used for every later write, removal and offer of recovery
    // copies.
    m_recoveryFolder = recovery_folder();
    m_recoveryTimer = new QTimer(this);
    // The timer runs the whole time; write_recovery_now does nothing until there is new unsaved
    // text.
    m_recoveryTimer->start(RECOVERY_PERIOD_MS);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] { write_recovery_now(); });
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // Saves of other programs come in several steps: look once they are done.
        QTimer::singleShot(200, this, [this] { check_file_on_disk(); });
    });

    connect(m_edit->document(), &QTextDocument::contentsChanged, this, [this] {
        // Each change restarts the pause, so diagnostics run 300 ms after the last key instead of
        // on every key.
        m_diagnosticsTimer->start();
        update_title();
    });
    connect(m_edit->document(), &QTextDocument::modificationChanged, this,
            [this] { update_title(); });
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, [this] { update_position(); });
    connect(m_problems, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The "no problems" item carries no line, so toInt gives 0 and the click does nothing.
        if (int line = item->data(Qt::UserRole).toInt()) m_edit->go_to_line(line);
    });
    connect(m_problems, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (int line = item->data(Qt::UserRole).toInt()) m_edit->go_to_line(line);
    });
    connect(m_outline, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Outline items always carry a line from 1.
        m_edit->go_to_line(item->data(Qt::UserRole).toInt());
    });
    connect(m_outline, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_edit->go_to_line(item->data(Qt::UserRole).toInt());
    });

    create_menus();
    resize(760, 620);
    update_title();
    update_position();
    m_edit->setFocus();
}

CSourceEditor::~CSourceEditor() {
    // A std::thread that is still joinable when destroyed calls std::terminate, so a running
    // diagnosis is waited for here.
    if (m_worker.joinable()) m_worker.join();
}

void CSourceEditor::create_menus() {
    auto add = [this](QMenu* menu, const QString& text, QKeySequence key, auto handler) {
        QAction* action = menu->addAction(text, this, handler);
        // A handler given an empty key sequence gets no shortcut.
        if (!key.isEmpty()) action->setShortcut(key);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    add(file, QStringLiteral("保存(&S)"), QKeySequence::Save, [this] { save(); });
    add(file, QStringLiteral("另存为(&A)..."), QKeySequence::SaveAs, [this] { save_as(); });
    file->addSeparator();
    add(file, QStringLiteral("关闭(&C)"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    add(edit, QStringLiteral("撤销(&U)"), QKeySequence::Undo, [this] { m_edit->undo(); });
    QAction* redo = add(edit, QStringLiteral("重做(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                        [this] { m_edit->redo(); });
    // setShortcuts replaces the single shortcut that add set, so Redo answers both Ctrl+Y and
    // Ctrl+Shift+Z.
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    add(edit, QStringLiteral("查找(&F)..."), QKeySequence::Find, [this] {
        // The box is made on first use and kept, so its fields and case choice carry over from one
        // use to the next.
        if (!m_find) m_find = new CFindReplaceDlg(m_edit, this);
        m_find->start(false);
    });
    add(edit, QStringLiteral("替换(&H)..."), QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        if (!m_find) m_find = new CFindReplaceDlg(m_edit, this);
        m_find->start(true);
    });
    add(edit, QStringLiteral("查找下一个(&N)"), QKeySequence(Qt::Key_F3), [this] {
        if (!m_find) m_find = new CFindReplaceDlg(m_edit, this);
        // F3 with nothing to find opens the box instead of searching.
        if (m_find->find_field()->text().isEmpty())
            m_find->start(false);
        else
            m_find->find_next();
    });
    add(edit, QStringLiteral("转到行(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G),
        [this] { go_to_line_asked(); });
    edit->addSeparator();
    add(edit, QStringLiteral("补全(&W)"), QKeySequence(Qt::CTRL | Qt::Key_Space),
        [this] { m_edit->complete(); });
    add(edit, QStringLiteral("转到定义(&D)"), QKeySequence(Qt::Key_F12),
        [this] { go_to_definition(); });

    QMenu* run = menuBar()->addMenu(QStringLiteral("运行(&R)"));
    add(run, QStringLiteral("保存并运行(&R)"), QKeySequence(Qt::Key_F5),
        [this] { save_and_run(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    add(help, QStringLiteral("语句说明(&S)"), QKeySequence(Qt::Key_F1),
        [this] { show_word_help(); });
}

bool CSourceEditor::is_modified() const {
    return m_edit->document()->isModified();
}

void CSourceEditor::load_text(const QString& text, bool modified) {
    m_edit->setPlainText(text);
    m_edit->document()->setModified(modified);
    // Loaded, unmodified text records its revision, so no recovery copy is written for it.
    // Recovered text is marked modified with revision -1, so the next recovery tick writes a copy
    // of it.
    m_recoveryRevision = modified ? -1 : m_edit->document()->revision();
    m_edit->clear_run_error();
    m_edit->moveCursor(QTextCursor::Start);
    // Diagnoses at once instead of after the typing pause.
    diagnose_now();
}

bool CSourceEditor::open_file(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::vector<uint8_t> raw;
    ReadError error = ReadError::none;
    DecodedSource decoded;
    // A path that does not exist opens as a new, empty file in the default format.
    if (QFileInfo::exists(absolute)) {
        if (!read_whole_file(absolute.toStdString(), raw, MAX_SOURCE_BYTES, &error)) {
            tell(this, QStringLiteral("无法读取 %1：%2")
                           .arg(absolute, QString::fromUtf8(read_error_text(error))));
            return false;
        }
        if (!decode_source(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()),
                           decoded)) {
            tell(this, QStringLiteral("%1 不是文本文件，不能编辑。").arg(absolute));
            return false;
        }
    }
    // The watcher and recovery copy of the previous file are let go only after the new file has
    // been read and decoded, so a failed open leaves the current document untouched.
    // forget_recovery_copy runs while m_path still names the old file.
    if (!m_path.isEmpty()) m_watcher->removePath(m_path);
    forget_recovery_copy();
    m_path = absolute;
    m_format = decoded.format;
    QString text = QString::fromStdString(decoded.text);
    bool modified = false;

    // A copy left by a crash, holding other text than the file, is offered.
    std::vector<RecoveryCopy> copies =
        copies_to_offer(m_recoveryFolder, m_path.toStdString(), decoded.text);
    if (!copies.empty()) {
        auto answer = ask(
            this,
            QStringLiteral("%1 有一份上次未保存的恢复副本。是否恢复？")
                .arg(QFileInfo(m_path).fileName()),
            QMessageBox::Yes | QMessageBox::No,
            {{QMessageBox::Yes, QStringLiteral("恢复")}, {QMessageBox::No, QStringLiteral("丢弃")}},
            QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            text = QString::fromStdString(copies.front().text);
            modified = true;
        }
        // Every offered copy is removed, whether it was taken or refused.
        for (const RecoveryCopy& copy : copies)
            std::remove(copy.file.c_str());
    }
    load_text(text, modified);
    if (decoded.replaced_bytes)
        tell(this, QStringLiteral("文件中有不能识别的字节，显示为“\uFFFD”；保存时它们会被替换。"));
    // Records the file as loaded, so the watcher can tell this state from later outside edits.
    remember_disk_state();
    if (QFileInfo::exists(m_path)) m_watcher->addPath(m_path);
    update_title();
    return true;
}

void CSourceEditor::offer_untitled_recovery() {
    // An empty path and empty text stand for the untitled program.
    std::vector<RecoveryCopy> copies = copies_to_offer(m_recoveryFolder, {}, {});
    if (copies.empty()) return;
    auto answer =
        ask(this, QStringLiteral("有一份上次未保存的未命名程序。是否恢复？"),
            QMessageBox::Yes | QMessageBox::No,
            {{QMessageBox::Yes, QStringLiteral("恢复")}, {QMessageBox::No, QStringLiteral("丢弃")}},
            QMessageBox::Yes);
    if (answer == QMessageBox::Yes) load_text(QString::fromStdString(copies.front().text), true);
    std::remove(copies.front().file.c_str());
}

bool CSourceEditor::encoded_text(std::string& bytes, EncodeProblem& problem) const {
    // Encodes in m_format. It fails when the chosen encoding lacks a character and reports that
    // character and its line in problem.
    return encode_source(utf8_of(m_edit->toPlainText()), m_format, bytes, problem);
}

bool CSourceEditor::save() {
    // save_as sets m_path and comes back here.
    if (m_path.isEmpty()) return save_as();
    std::string bytes;
    EncodeProblem problem;
    if (!encoded_text(bytes, problem)) {
        // The file is GB2312, as the device's tools want it; a character it
        // lacks can still be kept by saving the file as UTF-8.
        auto answer = ask(this,
                          QStringLiteral("第%1行:字符“%2”没有GB2312编码。改用UTF-8保存吗？")
                              .arg(problem.line)
                              .arg(QString::fromStdString(problem.character)),
                          QMessageBox::Yes | QMessageBox::Cancel,
                          {{QMessageBox::Yes, QStringLiteral("UTF-8保存")},
                           {QMessageBox::Cancel, QStringLiteral("取消")}},
                          QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            m_edit->go_to_line(problem.line);
            return false;
        }
        // The switch stays in m_format, so later saves and the status bar's encoding both follow
        // UTF-8.
        m_format.encoding = SourceEncoding::utf8;
        if (!encoded_text(bytes, problem)) return false;
    }
    const std::string path = m_path.toStdString();
    SaveError error = save_whole_file(path, bytes.data(), bytes.size());
    if (error != SaveError::none) {
        tell(this, error == SaveError::not_a_file
                       ? QStringLiteral("无法保存 %1：不是普通文件。").arg(m_path)
                       : QStringLiteral("无法保存 %1。").arg(m_path));
        return false;
    }
    // The revision is stored so that the recovery timer does not copy the saved text again. The
    // disk state is taken afresh so the editor's own save does not count as an outside change.
    m_edit->document()->setModified(false);
    forget_recovery_copy();
    m_recoveryRevision = m_edit->document()->revision();
    remember_disk_state();
    // A save replaces the file: the watcher follows the new one.
    m_watcher->removePath(m_path);
    m_watcher->addPath(m_path);
    update_title();
    return true;
}

bool CSourceEditor::save_as() {
    QStringList chosen = m_fileDialog(this, {FileDialogRequest::save, QStringLiteral("bas"),
                                             QString::fromUtf8(SOURCE_FILTER), m_path});
    if (chosen.isEmpty()) return false;
    // The recovery copy is keyed by path, so the old one is removed before m_path changes. save
    // then adds the watch on the new path.
    forget_recovery_copy();
    if (!m_path.isEmpty()) m_watcher->removePath(m_path);
    m_path = QFileInfo(chosen.first()).absoluteFilePath();
    return save();
}

bool CSourceEditor::may_close() {
    if (!is_modified()) return true;
    const QString name = m_path.isEmpty() ? QStringLiteral("未命名") : QFileInfo(m_path).fileName();
    auto answer = ask(this, QStringLiteral("%1 已修改，是否保存？").arg(name),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                      {{QMessageBox::Save, QStringLiteral("保存")},
                       {QMessageBox::Discard, QStringLiteral("不保存")},
                       {QMessageBox::Cancel, QStringLiteral("取消")}},
                      QMessageBox::Save);
    // A failed or cancelled save returns false and keeps the window open. Cancel, or dismissing
    // the box, also keeps it open.
    if (answer == QMessageBox::Save) return save();
    return answer == QMessageBox::Discard;
}

void CSourceEditor::closeEvent(QCloseEvent* event) {
    if (!may_close()) {
        event->ignore();
        return;
    }
    // Saved or given up: the copy is no longer wanted.
    forget_recovery_copy();
    m_edit->document()->setModified(false);
    if (m_find) m_find->hide();
    event->accept();
}

void CSourceEditor::forget_recovery_copy() {
    // The copy is keyed by both the file's path and this process's id.
    remove_recovery_copy(m_recoveryFolder, m_path.toStdString(), long(getpid()));
    m_recoveryWritten = false;
}

void CSourceEditor::write_recovery_now() {
    const int revision = m_edit->document()->revision();
    // A copy is written only for unsaved text that changed since the last copy. A failed write
    // leaves m_recoveryRevision as it was, so the next tick tries again.
    if (!is_modified() || revision == m_recoveryRevision) return;
    if (write_recovery_copy(m_recoveryFolder, m_path.toStdString(), long(getpid()),
                            utf8_of(m_edit->toPlainText()))) {
        m_recoveryRevision = revision;
        m_recoveryWritten = true;
    }
}

void CSourceEditor::remember_disk_state() {
    QFileInfo info(m_path);
    info.refresh();
    // A missing file gives size -1, which stops check_file_on_disk until the file exists again
    // after a save. The hash stays empty when the file cannot be read.
    m_diskSize = info.exists() ? info.size() : -1;
    m_diskTime = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    m_diskHash.clear();
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_diskHash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void CSourceEditor::check_file_on_disk() {
    // m_askingAboutDisk guards against re-entry, because the message boxes below run an event loop
    // in which further watcher events and activations can arrive.
    if (m_path.isEmpty() || m_askingAboutDisk || m_diskSize < 0) return;
    QFileInfo info(m_path);
    info.refresh();
    // The watcher can lose a file that another program replaced, so the path is added back
    // whenever the file exists.
    if (!m_watcher->files().contains(m_path) && info.exists()) m_watcher->addPath(m_path);
    // Equal size and modification time are taken as no change, and the file is not read.
    if (info.exists() && info.size() == m_diskSize &&
        info.lastModified().toMSecsSinceEpoch() == m_diskTime)
        return;
    QByteArray hash;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    // Same contents under a new time: only the remembered state is refreshed, and the user is not
    // asked.
    if (info.exists() && hash == m_diskHash) {
        remember_disk_state(); // touched, not changed
        return;
    }
    m_askingAboutDisk = true;
    const QString name = QFileInfo(m_path).fileName();
    if (!info.exists()) {
        tell(this, QStringLiteral("%1 已被其他程序删除或改名。编辑器中的文本保留，保存时重新写入。")
                       .arg(name));
        // With size -1, no further checks run until a save records the file again. Marking the
        // text modified lets that save write it back.
        m_diskSize = -1;
        m_edit->document()->setModified(true);
    } else {
        auto answer =
            ask(this,
                QStringLiteral("%1 已被其他程序修改。重新载入吗？%2")
                    .arg(name, is_modified() ? QStringLiteral("编辑器中未保存的修改将丢失。")
                                             : QString()),
                QMessageBox::Yes | QMessageBox::No,
                {{QMessageBox::Yes, QStringLiteral("重新载入")},
                 {QMessageBox::No, QStringLiteral("保留编辑器中的文本")}},
                is_modified() ? QMessageBox::No : QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            // The flag is cleared before open_file because the return below skips the clear at the
            // end.
            m_askingAboutDisk = false;
            open_file(m_path);
            return;
        }
        // Kept: what is on disk now is what a save would replace.
        remember_disk_state();
        // The editor's text now differs from the disk, so it counts as unsaved.
        m_edit->document()->setModified(true);
    }
    m_askingAboutDisk = false;
}

void CSourceEditor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, [this] { check_file_on_disk(); });
}

void CSourceEditor::save_and_run() {
    // The program runs only from a saved file; m_run is optional and gets the saved path.
    if (!save()) return;
    m_edit->clear_run_error();
    if (m_run) m_run(m_path);
}

void CSourceEditor::show_run_error(int line, const QString& text) {
    m_edit->set_run_error(line, text);
    update_problem_list();
}

void CSourceEditor::diagnose_now() {
    // Stops the timer so a pending pause does not diagnose the same text a second time.
    m_diagnosticsTimer->stop();
    start_diagnostics();
}

void CSourceEditor::finish_diagnostics() {
    // Only waits for the thread. Its result is posted as a queued call and is shown once the event
    // loop runs.
    if (m_worker.joinable()) m_worker.join();
}

void CSourceEditor::start_diagnostics() {
    // While the gate refuses, the diagnosis is retried after another pause.
    if (m_gate && !m_gate()) {
        m_diagnosticsTimer->start();
        return;
    }
    if (m_diagnosing) {
        // One at a time: the newest text follows when this one is done.
        m_diagnosePending = true;
        return;
    }
    // The generation goes up before encoding, so the refused path below also makes any result
    // still in flight stale.
    const int generation = ++m_generation;
    const std::string text = utf8_of(m_edit->toPlainText());
    std::string bytes;
    EncodeProblem problem;
    if (!encoded_text(bytes, problem)) {
        // The compiler would see what the file will hold; such a file cannot be
        // saved as it is.
        EditorDiagnostics refused;
        // An encoding failure becomes a single error, shown at once without the worker. The
        // outline is still built from the text.
        refused.problems.push_back({ProblemKind::error, problem.line, -1, 0,
                                    "第" + std::to_string(problem.line) + "行:字符“" +
                                        problem.character + "”没有GB2312编码",
                                    "保存时可以改用UTF-8"});
        show_diagnostics(generation, refused, outline_of(lines_of(text)));
        return;
    }
    // Assigning to a joinable std::thread calls std::terminate. m_diagnosing being false means the
    // last worker has already posted its result, so this join is short.
    if (m_worker.joinable()) m_worker.join();
    m_diagnosing = true;
    // The worker gets its own copies of text, bytes and the diagnoser, and uses this only as the
    // target of the posted call.
    m_worker = std::thread([this, generation, text, bytes = std::move(bytes),
                            diagnoser = m_diagnoser] {
        EditorDiagnostics diagnostics = diagnoser(bytes);
        SourceOutline outline = outline_of(lines_of(text));
        // The queued call runs on the GUI thread, so m_diagnosing, the widgets and any follow-up
        // diagnosis are touched only there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, diagnostics = std::move(diagnostics), outline = std::move(outline)] {
                // The flag is cleared even for a stale result, so the pending follow-up still
                // starts.
                m_diagnosing = false;
                show_diagnostics(generation, diagnostics, outline);
                if (m_diagnosePending) {
                    m_diagnosePending = false;
                    start_diagnostics();
                }
            },
            Qt::QueuedConnection);
    });
}

void CSourceEditor::show_diagnostics(int generation, const EditorDiagnostics& diagnostics,
                                     const SourceOutline& outline) {
    // A result for older text is dropped. Any newer run will report on its own.
    if (generation != m_generation) return; // the text has moved on
    ++m_diagnosticsShown;
    m_lastProblems = diagnostics.problems;
    m_lastOutline = outline;
    m_edit->set_problems(diagnostics.problems);
    update_problem_list();

    m_outline->clear();
    QStringList names;
    for (const OutlineEntry& entry : outline.entries) {
        const QString name = QString::fromStdString(entry.name);
        const QString params = QString::fromStdString(entry.params);
        // For example, a SUB entry reads "SUB SHOW(N)", and a label reads "START:".
        QString shown = entry.kind == OutlineKind::sub ? QStringLiteral("SUB ") + name + params
                        : entry.kind == OutlineKind::function
                            ? QStringLiteral("FUNCTION ") + name + params
                            : name + QStringLiteral(":");
        auto* item = new QListWidgetItem(shown, m_outline);
        // Outline lines count from 0; the list and go_to_line count from 1.
        item->setData(Qt::UserRole, entry.line + 1);
        item->setToolTip(QStringLiteral("第%1行").arg(entry.line + 1));
        // Labels are not offered for completion. SUBs and FUNCTIONs go in with their parameters,
        // as in "SHOW(N)".
        if (entry.kind != OutlineKind::label) names << name + params;
    }
    for (const std::string& name : outline.names)
        names << QString::fromStdString(name);
    m_edit->set_program_names(names);
}

void CSourceEditor::update_problem_list() {
    m_problems->clear();
    // The detail follows a dash in the list and a line break in the tooltip.
    auto add = [this](const QString& text, const QString& detail, int line, const QColor& colour) {
        auto* item = new QListWidgetItem(
            detail.isEmpty() ? text : text + QStringLiteral("  —  ") + detail, m_problems);
        item->setData(Qt::UserRole, line);
        item->setForeground(colour);
        item->setToolTip(detail.isEmpty() ? text : text + '\n' + detail);
    };
    // A line of 0 means there is no run-time error. When there is one, it is listed first, above
    // the diagnostics.
    if (int line = m_edit->run_error_line())
        add(m_edit->run_error_text(), QStringLiteral("上次运行"), line, QColor(0xB0, 0, 0));
    for (const EditorProblem& problem : m_lastProblems)
        add(QString::fromStdString(problem.text), QString::fromStdString(problem.detail),
            problem.line,
            problem.kind == ProblemKind::warning ? QColor(0x90, 0x60, 0x00) : QColor(0xB0, 0, 0));
    if (m_problems->count() == 0) {
        // This item has no line data, so clicking it does nothing.
        auto* item = new QListWidgetItem(QStringLiteral("没有发现问题"), m_problems);
        item->setForeground(QColor(0x00, 0x70, 0x00));
    }
}

void CSourceEditor::update_title() {
    const QString name = m_path.isEmpty() ? QStringLiteral("未命名") : QFileInfo(m_path).fileName();
    setWindowTitle(name + (is_modified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + QString::fromUtf8(TITLE));
    // The encoding label is refreshed with the title, so a switch to UTF-8 during a save shows at
    // once.
    m_encoding->setText(QString::fromStdString(format_name(m_format)));
}

void CSourceEditor::update_position() {
    QTextCursor cursor = m_edit->textCursor();
    // The column is the UTF-16 position in the line plus 1, so a character outside the BMP counts
    // as two columns.
    m_position->setText(QStringLiteral("第%1行，第%2列")
                            .arg(cursor.blockNumber() + 1)
                            .arg(cursor.positionInBlock() + 1));
}

void CSourceEditor::go_to_line_asked() {
    bool ok = false;
    // The range is 1 to the line count, and the default is the current line.
    int line = QInputDialog::getInt(
        this, QStringLiteral("转到行"), QStringLiteral("行号 (1 - %1):").arg(m_edit->blockCount()),
        m_edit->textCursor().blockNumber() + 1, 1, m_edit->blockCount(), 1, &ok);
    if (ok) m_edit->go_to_line(line);
}

void CSourceEditor::go_to_definition() {
    const QString word = m_edit->word_at_cursor();
    if (word.isEmpty()) return;
    // The outline of the text as it is now, not as the last diagnostics saw it.
    SourceOutline outline = outline_of(lines_of(utf8_of(m_edit->toPlainText())));
    // When no definition is found, the status bar says so for 4 seconds.
    if (const OutlineEntry* entry = find_definition(outline, utf8_of(word))) {
        m_edit->go_to_line(entry->line + 1);
        return;
    }
    statusBar()->showMessage(QStringLiteral("找不到“%1”的定义").arg(word), 4000);
}

void CSourceEditor::show_word_help() {
    // The reference's page of the word under the cursor where the reference is
    // installed (or built); its syntax line and sentence in a tooltip otherwise.
    if (const QString folder = reference_folder(); !folder.isEmpty()) {
        const QTextCursor at = m_edit->textCursor();
        const QString page =
            reference_word_at(at.block().text(), at.positionInBlock(), reference_words(folder));
        if (!page.isEmpty() && open_reference_page(page, this)) return;
    }
    const QString word = m_edit->word_at_cursor();
    // The word after it picks a two-word statement: END IF, SELECT CASE.
    QTextCursor after = m_edit->textCursor();
    // From the word's end, NextWord reaches the following word, and select takes it whole. With
    // the cursor on END in "END IF", after holds "IF".
    after.movePosition(QTextCursor::EndOfWord);
    after.movePosition(QTextCursor::NextWord);
    after.select(QTextCursor::WordUnderCursor);
    const QuilloHelp help =
        word.isEmpty() ? QuilloHelp() : quillo_help(utf8_of(word), utf8_of(after.selectedText()));
    QString text;
    if (!help.syntax.empty()) {
        text = QString::fromStdString(help.syntax);
        if (!help.summary.empty()) text += '\n' + QString::fromStdString(help.summary);
    } else if (!word.isEmpty()) {
        text = QStringLiteral("“%1”不是语句或库函数").arg(word);
    }
    // Nothing is shown when the cursor is not on a word.
    if (text.isEmpty()) return;
    // The status bar shows the syntax line for 8 seconds, and the tooltip under the cursor shows
    // the whole text.
    statusBar()->showMessage(text.section('\n', 0, 0), 8000);
    QRect place = m_edit->cursorRect();
    QToolTip::showText(m_edit->viewport()->mapToGlobal(place.bottomLeft()), text, m_edit);
}
