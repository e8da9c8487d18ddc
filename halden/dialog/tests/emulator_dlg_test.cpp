// The emulator dialog on Qt's offscreen platform, with the real compiler and the
// real interpreter thread behind it.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "gui/file_filters.h"
#include "gui/reference_viewer.h"
#include "gui/testing/outside_close.h"
#include "halden/device/device_state.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/dialog/dialog_profile.h"
#include "halden/dialog/emulator_dlg.h"
#include "halden/editor/code_edit.h"
#include "halden/editor/source_editor.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {
// Colour the grabbed window is expected to show for a device pixel that PSET has set with colour
// 1.
const QColor INK(0x00, 0x00, 0x0F);
// Colour expected for an unset device pixel inside the emulated screen, checked beside the set
// ones.
const QColor BACKGROUND(0xA7, 0xA7, 0x54);
// Upper bound for every QTRY wait on the interpreter thread or the screen timer, so a stuck run
// fails the slot instead of hanging it.
constexpr int WAIT_MS = 5000;
} // namespace

// Qt Test runs init before and cleanup after each private slot, so every slot gets a new dialog, a
// new temporary directory, no profile file and a reset device state.
class EmulatorDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Order matters here: the profile is deleted and the device state reset before the dialog is
    // built, so the constructor reads no zoom or recent sources left by an earlier slot.
    void init();
    // Destroys the dialog before the temporary directory, so a run still reading the compiled file
    // ends first.
    void cleanup();
    // Qt Test calls each _data slot before the slot of the same name without the suffix, and runs
    // that slot once per row it adds.
    void compile_shows_the_outcome_on_the_message_line_data();
    void compile_shows_the_outcome_on_the_message_line();
    void compile_says_why_and_warns();
    void a_run_time_error_names_its_source_line();
    void run_follows_the_run_state_and_shows_xprint();
    void stop_during_a_key_wait_ends_the_run_at_once();
    void keys_are_queued_while_running_and_not_while_idle();
    void modifiers_of_the_dialogs_keys_never_reach_the_program_data();
    void modifiers_of_the_dialogs_keys_never_reach_the_program();
    void a_file_choice_writes_the_profile_data();
    void a_file_choice_writes_the_profile();
    void the_emulated_screen_is_drawn_at_70_30_data();
    void the_emulated_screen_is_drawn_at_70_30();
    void the_message_line_is_readable_and_tells_errors_apart();
    void no_button_looks_like_a_default_button();
    void zoom_grows_the_dialog_and_is_remembered();
    void f5_compiles_a_newer_source_then_runs();
    void dropped_files_choose_the_source_or_the_destination();
    void a_chosen_source_renames_a_derived_destination();
    void f5_runs_a_destination_only_when_made_from_the_source();
    void recent_sources_are_kept_in_the_profile();
    void closing_does_not_wait_for_a_delay();
    void closing_from_outside_closes_the_context_menu();
    void the_key_map_keeps_a_margin_on_both_sides();
    void f1_opens_the_reference_on_the_word_the_message_names();
    void the_editor_runs_its_source_here_and_shows_its_run_error();
    void closing_asks_about_the_editors_unsaved_text();
    void the_editors_diagnostics_wait_while_a_program_runs();

private:
    // qobject_cast yields nullptr when the control with this id is not a QPushButton; callers
    // dereference the result without checking.
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(m_dialog->control(id)); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(m_dialog->control(id)); }
    // Compile outcomes, run-time errors and the program's XPRINT output all end up in this one
    // line edit.
    QString message() { return edit(IDC_MESSAGE)->text(); }
    // Writes the source, fills both fields and presses Compile.
    void compile(const QByteArray& source);
    // Compiles and presses Run; the run is going on when it returns.
    void compile_and_run(const QByteArray& source);
    // True once the interpreter thread sleeps in a key wait of the running program.
    static bool waits_for_key() {
        // Both must hold: the run is still requested and a thread is blocked on g_wakeEvent; slots
        // poll this before sending a key so GETKEY is the one that takes it.
        return g_runState == RUN_REQUESTED && g_wakeEvent.has_blocked_waiter();
    }

    // The QFile closes when it goes out of scope, so the text is on disk before the caller presses
    // Compile.
    void write_source(const QString& name, const QByteArray& text);
    void drop(const QString& path, bool accepted);

    // Held by pointer so cleanup can delete the directory after the dialog, and init can make a
    // new one for each slot.
    std::unique_ptr<QTemporaryDir> m_files;
    // Reset in cleanup and in the zoom slot; destroying it stops a run and, as that slot shows,
    // the next instance reads the zoom it saved.
    std::unique_ptr<CEmulatorDlg> m_dialog;
};

void EmulatorDlgTest::init() {
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    // Every slot starts without a profile, so zoom, remembered paths and recent sources begin from
    // their defaults.
    QFile::remove(QString::fromStdString(profile_path()));
    device_reset_state();
    // HALDEN_FONT_DIR is a build-time string naming the directory the dialog loads its fonts from.
    m_dialog = std::make_unique<CEmulatorDlg>(QStringLiteral(HALDEN_FONT_DIR));
    m_dialog->show();
    // Key presses, mouse clicks and grab() below need a window that the offscreen platform has
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void EmulatorDlgTest::cleanup() {
    m_dialog.reset(); // stops a run still going on
    // Confirms the dialog's destruction has returned the interpreter to RUN_IDLE, whatever the
    // slot left running.
    QCOMPARE(g_runState.load(), RUN_IDLE);
    m_files.reset();
}

void EmulatorDlgTest::write_source(const QString& name, const QByteArray& text) {
    QFile file(m_files->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void EmulatorDlgTest::compile(const QByteArray& source) {
    // Always program.bas and program.bsc, so each call overwrites the previous source and
    // destination.
    QString source_path = m_files->filePath(QStringLiteral("program.bas"));
    write_source(QStringLiteral("program.bas"), source);
    edit(IDC_SOURCE_PATH)->setText(source_path);
    edit(IDC_DEST_PATH)->setText(m_files->filePath(QStringLiteral("program.bsc")));
    // Compiling happens inside the click: callers read the message line straight after it, with no
    // wait.
    QTest::mouseClick(button(IDC_COMPILE), Qt::LeftButton);
}

void EmulatorDlgTest::compile_and_run(const QByteArray& source) {
    compile(source);
    // A run is started only from a successful compile, so a failed compile stops the helper here.
    QCOMPARE(message(), QStringLiteral("编译成功!"));
    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    // run_pending is already true when the click returns, before the interpreter thread has done
    // anything.
    QVERIFY(m_dialog->run_pending());
}

void EmulatorDlgTest::compile_shows_the_outcome_on_the_message_line_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("shown");
    // A clean two-line program gives just the success text on the message line.
    QTest::newRow("success") << QByteArray("CLS\nEND\n") << QStringLiteral("编译成功!");
    // The unclosed quote on the second source line gives a message that begins with that line
    // number.
    QTest::newRow("error") << QByteArray("CLS\nPRINT \"X\nEND\n")
                           << QStringLiteral("第2行:print语句出错");
}

void EmulatorDlgTest::compile_shows_the_outcome_on_the_message_line() {
    QFETCH(QByteArray, source);
    QFETCH(QString, shown);
    compile(source);
    QCOMPARE(message(), shown);
}

void EmulatorDlgTest::compile_says_why_and_warns() {
    // A reserved word as a variable: the message line keeps the short error and the reason is put
    // in its tooltip.
    compile("QUIT = 0\nEND\n");
    QCOMPARE(message(), QStringLiteral("第1行:解析错误"));
    QCOMPARE(edit(IDC_MESSAGE)->toolTip(), QStringLiteral("QUIT 是保留字，不能用作变量名"));

    // The lower-case "q" in the IF condition draws a warning, yet the compile succeeds.
    compile("A$ = \"x\"\nIF A$ = \"q\" THEN PRINT 1\nEND\n");
    const QString warning =
        QStringLiteral("第2行:IF 条件里的引号文字会被转成大写：\"q\" 比较的是 \"Q\"");
    // A warning keeps the success text, followed by the count and the first warning, and is not
    // shown as an error.
    QCOMPARE(message(), QStringLiteral("编译成功!  警告 1 条：") + warning);
    QVERIFY(!m_dialog->message_is_error());
    QCOMPARE(edit(IDC_MESSAGE)->toolTip(), warning);

    // A clean compile after the warning empties the tooltip, so no earlier detail lingers.
    compile("CLS\nEND\n");
    QCOMPARE(message(), QStringLiteral("编译成功!"));
    QCOMPARE(edit(IDC_MESSAGE)->toolTip(), QString());
}

void EmulatorDlgTest::a_run_time_error_names_its_source_line() {
    // A is 0, so the division on the third source line fails at run time after PRINT 1.
    compile_and_run("A = 0\nPRINT 1\nB = 1 / A\nEND\n");
    // The run ends by itself on the error; no Stop is needed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("第3行:Zero Divided!"));
    QVERIFY(m_dialog->message_is_error());
}

void EmulatorDlgTest::run_follows_the_run_state_and_shows_xprint() {
    // Path fields, both choose buttons and Compile; all five are disabled for the length of a run.
    const int five[] = {IDC_CHOOSE_SOURCE, IDC_CHOOSE_DEST, IDC_COMPILE, IDC_SOURCE_PATH,
                        IDC_DEST_PATH};
    compile_and_run("XPRINT \"HI\"; 5\nK = GETKEY()\nXPRINT \"BYE\"\nEND\n");
    // While running, the Run button carries the stop label and a click on it stops the run.
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 停 止"));
    for (int id : five)
        QVERIFY2(!m_dialog->control(id)->isEnabled(), qPrintable(QString::number(id)));
    // XPRINT "HI"; 5 shows as "HI;5", with no space around the separator.
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("HI;5"), WAIT_MS);

    // Space goes in only once GETKEY blocks; after it the program prints BYE and ends.
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    QTest::keyClick(m_dialog.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("BYE"));
    // With the run over, the label and all five controls come back.
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 运 行"));
    for (int id : five)
        QVERIFY2(m_dialog->control(id)->isEnabled(), qPrintable(QString::number(id)));
}

void EmulatorDlgTest::stop_during_a_key_wait_ends_the_run_at_once() {
    // The program blocks in GETKEY, so the only way for the run to end is the Stop click.
    compile_and_run("K = GETKEY()\nXPRINT \"AFTER\"\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    // The run is idle right after the click, while run_pending still waits for the interpreter
    // thread to leave.
    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    // The controls change before the interpreter thread confirms.
    QCOMPARE(g_runState.load(), RUN_IDLE);
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 运 行"));
    QVERIFY(button(IDC_COMPILE)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    // The message keeps the compile text, which shows AFTER was never printed.
    QCOMPARE(message(), QStringLiteral("编译成功!"));
}

void EmulatorDlgTest::keys_are_queued_while_running_and_not_while_idle() {
    // While idle, typing goes to the focused edit and nothing is queued for a program.
    QLineEdit* source = edit(IDC_SOURCE_PATH);
    source->setFocus();
    QTest::keyClicks(source, QStringLiteral("ab"));
    QCOMPARE(key_count(), 0);
    QCOMPARE(source->text(), QStringLiteral("ab"));

    // A program that never reads a key: every press stays queued.
    compile_and_run("DO\nLOOP\nEND\n");
    // Recorded to show that Tab during a run is queued instead of moving the focus.
    QWidget* focus = QApplication::focusWidget();
    // keyClick gives the lower-case text, so Caps Lock is still read as off for this press.
    QTest::keyClick(m_dialog.get(), Qt::Key_A);
    QTest::sendKeyEvent(QTest::KeyAction::Press, m_dialog.get(), Qt::Key_A, QStringLiteral("A"),
                        Qt::NoModifier); // upper case without Shift: Caps Lock is on
    QTest::sendKeyEvent(QTest::KeyAction::Press, m_dialog.get(), Qt::Key_A, QStringLiteral("A"),
                        Qt::NoModifier, /*autorepeat*/ true);
    // Tab, Return and Esc go to the program while it runs, not to the dialog.
    QTest::keyClick(m_dialog.get(), Qt::Key_Tab);
    QTest::keyClick(m_dialog.get(), Qt::Key_Return);
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    // Alt+X is a system key: it is left to the dialog and does not appear in the queue.
    QTest::keyClick(m_dialog.get(), Qt::Key_X, Qt::AltModifier); // a system key
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), focus);

    // Traced: the first A has caps 0; the upper-case A without Shift turns the tracker on, and
    // every later event, the repeat included, carries caps 1; Alt+X adds nothing, giving six.
    const KeyEvent expected[] = {{1, 0x41, 0}, {1, 0x41, 1}, {1, 0x41, 1},
                                 {1, 0x09, 1}, {1, 0x0D, 1}, {1, 0x1B, 1}};
    QCOMPARE(key_count(), int(std::size(expected)));
    for (const KeyEvent& want : expected) {
        KeyEvent got{};
        // key_pop returns false once the queue is empty, which would fail here if fewer events
        // were queued.
        QVERIFY(key_pop(got));
        QCOMPARE(got.kind, want.kind);
        QCOMPARE(got.code, want.code);
        QCOMPARE(got.caps, want.caps);
    }

    // Stops the endless loop through the Run button.
    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    // Idle again: Esc acts on the dialog.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QCOMPARE(key_count(), 0);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

namespace {
// One key event of a script: p press, r release, a auto-repeat (a press and
// the release Qt sends before it).
struct KeyStep {
    // 'p' sends a press, 'r' a release, 'a' a release then a press marked auto-repeat.
    char what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
} // namespace
// Lets a QList<KeyStep> be a column of Qt Test data.
Q_DECLARE_METATYPE(QList<KeyStep>)

void EmulatorDlgTest::modifiers_of_the_dialogs_keys_never_reach_the_program_data() {
    QTest::addColumn<QList<KeyStep>>("steps");
    QTest::addColumn<QList<uint32_t>>("queued");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Ctrl pressed and let go by itself reaches the program as one Ctrl code.
    QTest::newRow("Ctrl alone") << QList<KeyStep>{{'p', Qt::Key_Control, ctrl},
                                                  {'r', Qt::Key_Control, none}}
                                << QList<uint32_t>{0x11};
    // The repeat of the held Ctrl adds a second Ctrl code before the letter's.
    QTest::newRow("Ctrl held, then a letter") << QList<KeyStep>{{'p', Qt::Key_Control, ctrl},
                                                                {'a', Qt::Key_Control, ctrl},
                                                                {'p', Qt::Key_A, ctrl},
                                                                {'r', Qt::Key_A, ctrl},
                                                                {'r', Qt::Key_Control, none}}
                                              << QList<uint32_t>{0x11, 0x11, 0x41};
    QTest::newRow("Shift and a letter") << QList<KeyStep>{{'p', Qt::Key_Shift, shift},
                                                          {'p', Qt::Key_A, shift},
                                                          {'r', Qt::Key_A, shift},
                                                          {'r', Qt::Key_Shift, none}}
                                        << QList<uint32_t>{0x10, 0x41};
    // Ctrl+Shift+plus belongs to the dialog: neither the modifiers, nor their repeats, nor the
    // plus are queued.
    QTest::newRow("Ctrl+plus, held long")
        << QList<KeyStep>{{'p', Qt::Key_Control, ctrl},         {'a', Qt::Key_Control, ctrl},
                          {'p', Qt::Key_Shift, ctrl | shift},   {'p', Qt::Key_Plus, ctrl | shift},
                          {'a', Qt::Key_Plus, ctrl | shift},    {'r', Qt::Key_Plus, ctrl | shift},
                          {'a', Qt::Key_Control, ctrl | shift}, {'r', Qt::Key_Shift, ctrl},
                          {'r', Qt::Key_Control, none}}
        << QList<uint32_t>{};
    // The Ctrl of Ctrl+minus is dropped with its key, while Shift pressed alone afterwards still
    // reaches the program.
    QTest::newRow("Ctrl+minus, then Shift alone")
        << QList<KeyStep>{{'p', Qt::Key_Control, ctrl}, {'p', Qt::Key_Minus, ctrl},
                          {'r', Qt::Key_Minus, ctrl},   {'r', Qt::Key_Control, none},
                          {'p', Qt::Key_Shift, shift},  {'r', Qt::Key_Shift, none}}
        << QList<uint32_t>{0x10};
    // Shift+F5 stops the run, and its Shift is not queued either.
    QTest::newRow("Shift+F5 stops") << QList<KeyStep>{{'p', Qt::Key_Shift, shift},
                                                      {'p', Qt::Key_F5, shift},
                                                      {'r', Qt::Key_F5, shift},
                                                      {'r', Qt::Key_Shift, none}}
                                    << QList<uint32_t>{};
}

// The expected lists show that a modifier's code is queued only when the keys around it turn out
// not to be one of the dialog's own combinations.
void EmulatorDlgTest::modifiers_of_the_dialogs_keys_never_reach_the_program() {
    QFETCH(QList<KeyStep>, steps);
    QFETCH(QList<uint32_t>, queued);
    // The dialog must be the active window for events sent through its QWindow to reach it.
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // A program that never reads a key: every key it is given stays queued.
    compile_and_run("DO\nLOOP\nEND\n");
    // Through the window, as the window system hands keys over: QTest's own
    // presses would add presses of the modifiers.
    QWindow* window = m_dialog->windowHandle();
    for (const KeyStep& step : steps) {
        // Steps other than a press begin with a release; for 'a' it is marked auto-repeat like the
        // press that follows.
        if (step.what != 'p')
            qt_handleKeyEvent(window, QEvent::KeyRelease, step.key, step.modifiers, QString(),
                              step.what == 'a');
        // Steps other than a release end with a press.
        if (step.what != 'r')
            qt_handleKeyEvent(window, QEvent::KeyPress, step.key, step.modifiers, QString(),
                              step.what == 'a');
    }
    QList<uint32_t> got;
    // Drains the queue, keeping only each event's code in arrival order.
    for (KeyEvent key{}; key_pop(key);)
        got << key.code;
    QCOMPARE(got, queued);
}

void EmulatorDlgTest::a_file_choice_writes_the_profile_data() {
    QTest::addColumn<int>("button_id");
    QTest::addColumn<int>("edit_id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    // The choose button, the field it fills, the profile key under FilePathHistory and the default
    // extension, for the source.
    QTest::newRow("source") << IDC_CHOOSE_SOURCE << IDC_SOURCE_PATH
                            << QStringLiteral("SrcPathString") << QStringLiteral("bas");
    // The same for the destination.
    QTest::newRow("destination") << IDC_CHOOSE_DEST << IDC_DEST_PATH
                                 << QStringLiteral("DestPathString") << QStringLiteral("bsc");
}

void EmulatorDlgTest::a_file_choice_writes_the_profile() {
    QFETCH(int, button_id);
    QFETCH(int, edit_id);
    QFETCH(QString, key);
    QFETCH(QString, extension);
    const std::string profile = profile_path();
    // main points XDG_CONFIG_HOME at a temporary directory, so this check keeps the slot from
    // removing a real profile.
    QVERIFY(QString::fromStdString(profile).startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QFile::remove(QString::fromStdString(profile));

    std::vector<FileChoice> asked;
    // A directory with non-ASCII characters checks that the path survives the profile unchanged.
    std::optional<QString> answer = QStringLiteral("/data/程序/first.") + extension;
    // The chooser records each request and answers with the current value of answer; an empty
    // optional plays Cancel.
    m_dialog->set_file_chooser([&](QWidget*, const FileChoice& choice) {
        asked.push_back(choice);
        return answer;
    });
    QTest::mouseClick(button(button_id), Qt::LeftButton);
    QCOMPARE(edit(edit_id)->text(), *answer);
    // The "-" default differs from any chosen path, so a key that was never written fails the
    // comparison.
    QCOMPARE(QString::fromStdString(
                 profile_get_string(profile, "FilePathHistory", key.toStdString(), "-")),
             *answer);

    // The next choice starts from the remembered path; Cancel changes nothing.
    answer.reset();
    QTest::mouseClick(button(button_id), Qt::LeftButton);
    QCOMPARE(asked.size(), size_t(2));
    // The first request had no remembered path; the second starts from the one just chosen.
    QCOMPARE(asked[0].initial, QString());
    QCOMPARE(asked[1].initial, QStringLiteral("/data/程序/first.") + extension);
    QCOMPARE(asked[1].default_extension, extension);
    QCOMPARE(edit(edit_id)->text(), QStringLiteral("/data/程序/first.") + extension);
    // Converts the chooser's filter string into Qt name filters; the last must accept every file.
    QVERIFY(name_filters_from_windows(asked[1].filter).constLast() ==
            QStringLiteral("All Files (*)"));
}

void EmulatorDlgTest::the_emulated_screen_is_drawn_at_70_30_data() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("1x") << 1;
    QTest::newRow("2x") << 2;
}

void EmulatorDlgTest::the_emulated_screen_is_drawn_at_70_30() {
    QFETCH(int, zoom);
    // Zoom is set before the run, so the screen area already has its zoomed size.
    m_dialog->set_zoom(zoom);
    compile_and_run("PSET(0, 0, 1)\nPSET(159, 95, 1)\nK = GETKEY()\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    // The timer's messages copy the device screen into the window.
    const int right = SCREEN_LEFT + 160 * zoom - 1;
    const int bottom = SCREEN_TOP + 96 * zoom - 1;
    // Retried because the copy into the window comes from a timer, not from the PSET itself.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->grab().toImage().pixelColor(right, bottom), INK, WAIT_MS);
    QImage shot = m_dialog->grab().toImage();
    // Each device pixel is a zoom x zoom square, with sharp edges.
    for (int dy = 0; dy < zoom; ++dy)
        for (int dx = 0; dx < zoom; ++dx) {
            QCOMPARE(shot.pixelColor(SCREEN_LEFT + dx, SCREEN_TOP + dy), INK);
            QCOMPARE(shot.pixelColor(right - dx, bottom - dy), INK);
        }
    // One step past a set pixel's square, to the right or below, is already background: no
    // smoothing spreads the ink.
    QCOMPARE(shot.pixelColor(SCREEN_LEFT + zoom, SCREEN_TOP), BACKGROUND);
    QCOMPARE(shot.pixelColor(SCREEN_LEFT, SCREEN_TOP + zoom), BACKGROUND);
    QCOMPARE(shot.pixelColor(right - zoom, bottom), BACKGROUND);
    // Just outside the emulated screen the colour is no longer the screen's background.
    QVERIFY(shot.pixelColor(SCREEN_LEFT - 1, SCREEN_TOP) != BACKGROUND);
    QVERIFY(shot.pixelColor(right + 1, bottom) != BACKGROUND);
    QVERIFY(shot.pixelColor(right, bottom + 1) != BACKGROUND);
}

namespace {
// The contrast ratio of two colours, 1 (none) to 21.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance from sRGB channels, each linearised and weighted for red, green and blue.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            // Small channel values are scaled linearly; larger ones go through the power curve.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    double la = luminance(a), lb = luminance(b);
    // The lighter luminance goes on top; black on white gives 1.05 / 0.05 = 21, two equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

void EmulatorDlgTest::the_message_line_is_readable_and_tells_errors_apart() {
    QLineEdit* line = edit(IDC_MESSAGE);
    // Enabled but read-only, so the text is not greyed out and can still be selected and copied.
    QVERIFY(line->isEnabled());
    QVERIFY(line->isReadOnly());
    compile("CLS\nEND\n");
    QVERIFY(!m_dialog->message_is_error());
    const QColor success = line->palette().color(QPalette::Text);
    // 4.5 is the usual minimum contrast for normal-sized text.
    QVERIFY(contrast(success, line->palette().color(QPalette::Base)) >= 4.5);

    compile("CLS\nPRINT \"X\nEND\n");
    QVERIFY(m_dialog->message_is_error());
    const QColor error = line->palette().color(QPalette::Text);
    // An error switches the text to MESSAGE_ERROR_COLOUR, which must also stay readable.
    QCOMPARE(error, MESSAGE_ERROR_COLOUR);
    QVERIFY(contrast(error, line->palette().color(QPalette::Base)) >= 4.5);
    // Demands a visible difference between error and success colours besides readability.
    QVERIFY(contrast(error, success) > 1.5);
    // The user can copy the message.
    line->selectAll();
    QCOMPARE(line->selectedText(), QStringLiteral("第2行:print语句出错"));

    // What a running program shows is no error.
    compile_and_run("XPRINT \"OK\"\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("OK"));
    QVERIFY(!m_dialog->message_is_error());
    QCOMPARE(line->palette().color(QPalette::Text), success);
}

void EmulatorDlgTest::no_button_looks_like_a_default_button() {
    edit(IDC_DEST_PATH)->setFocus();
    const auto buttons = m_dialog->findChildren<QPushButton*>();
    // The dialog has exactly four push buttons.
    QCOMPARE(buttons.size(), 4);
    for (QPushButton* each : buttons)
        QVERIFY2(!each->isDefault() && !each->autoDefault(), qPrintable(each->text()));
    // Enter on a push button presses it; in an edit it ends the dialog.
    write_source(QStringLiteral("program.bas"), "CLS\nEND\n");
    edit(IDC_SOURCE_PATH)->setText(m_files->filePath(QStringLiteral("program.bas")));
    edit(IDC_DEST_PATH)->setText(m_files->filePath(QStringLiteral("program.bsc")));
    button(IDC_COMPILE)->setFocus();
    // Return on a focused button clicks it, so Compile runs and the dialog stays.
    QTest::keyClick(button(IDC_COMPILE), Qt::Key_Return);
    QCOMPARE(message(), QStringLiteral("编译成功!"));
    QVERIFY(m_dialog->isVisible());
    edit(IDC_DEST_PATH)->setFocus();
    // Return in an edit accepts the dialog.
    QTest::keyClick(edit(IDC_DEST_PATH), Qt::Key_Return);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

void EmulatorDlgTest::zoom_grows_the_dialog_and_is_remembered() {
    const QSize size = m_dialog->size();
    const QRect run = button(IDC_RUN)->geometry();
    const QRect source = edit(IDC_SOURCE_PATH)->geometry();
    m_dialog->set_zoom(3);
    // Init left zoom 1; zoom 3 adds two more device screens' worth: 2 × 160 = 320 wide and 2 × 96
    // = 192 high.
    QCOMPARE(m_dialog->size(), size + QSize(320, 192));
    // Controls below the screen move down by the added height; the source field also widens by the
    // added width.
    QCOMPARE(button(IDC_RUN)->geometry(), run.translated(0, 192));
    QCOMPARE(edit(IDC_SOURCE_PATH)->geometry(), source.adjusted(0, 192, 320, 192));
    m_dialog->set_zoom(9);
    // Zoom 9 is clamped; the steps below show that MAX_ZOOM is 4.
    QCOMPARE(m_dialog->zoom(), MAX_ZOOM);

    // The keys, also while a program runs.
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    compile_and_run("DO\nLOOP\nEND\n");
    // Ctrl+minus takes 4 to 3, Ctrl+= takes 3 back to 4, and a last Ctrl+minus leaves 3.
    QTest::keyClick(m_dialog.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(m_dialog->zoom(), 3);
    QTest::keyClick(m_dialog.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(m_dialog->zoom(), 4);
    QTest::keyClick(m_dialog.get(), Qt::Key_Minus, Qt::ControlModifier);
    // The program saw none of the zoom keys, not even their Ctrl.
    QCOMPARE(key_count(), 0);

    // The profile file is not removed between these two dialogs, so the new one reads zoom 3 and
    // starts at that size.
    m_dialog.reset();
    m_dialog = std::make_unique<CEmulatorDlg>(QStringLiteral(HALDEN_FONT_DIR));
    QCOMPARE(m_dialog->zoom(), 3);
    QCOMPARE(m_dialog->size(), size + QSize(320, 192));
}

void EmulatorDlgTest::f5_compiles_a_newer_source_then_runs() {
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    const QString dest = m_files->filePath(QStringLiteral("program.bsc"));
    write_source(QStringLiteral("program.bas"), "K = GETKEY()\nEND\n");
    edit(IDC_SOURCE_PATH)->setText(m_files->filePath(QStringLiteral("program.bas")));
    edit(IDC_DEST_PATH)->setText(dest);

    // No destination yet: compiled, then run; Shift+F5 stops.
    QTest::keyClick(m_dialog.get(), Qt::Key_F5);
    QCOMPARE(message(), QStringLiteral("编译成功!"));
    QVERIFY(m_dialog->run_pending());
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    // Shift+F5 stops at once; g_runState is idle before the interpreter thread finishes.
    QTest::keyClick(m_dialog.get(), Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(g_runState.load(), RUN_IDLE);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    // Neither Shift nor F5 reached the program.
    QCOMPARE(key_count(), 0);

    // The destination is newer: run without compiling.
    const QDateTime compiled = QFileInfo(dest).lastModified();
    // Cleared so that a compile would show itself by writing the success text.
    edit(IDC_MESSAGE)->setText(QString());
    QTest::keyClick(m_dialog.get(), Qt::Key_F5);
    QVERIFY(m_dialog->run_pending());
    QCOMPARE(message(), QString());
    QCOMPARE(QFileInfo(dest).lastModified(), compiled);
    QTest::keyClick(m_dialog.get(), Qt::Key_F5, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);

    // A newer source that fails to compile is not run.
    write_source(QStringLiteral("program.bas"), "PRINT \"X\nEND\n");
    QFile source(m_files->filePath(QStringLiteral("program.bas")));
    QVERIFY(source.open(QIODevice::ReadWrite));
    // Setting the time five seconds past the destination's makes the source newer regardless of
    // how close the two writes fell.
    QVERIFY(source.setFileTime(compiled.addSecs(5), QFileDevice::FileModificationTime));
    source.close();
    QTest::keyClick(m_dialog.get(), Qt::Key_F5);
    QCOMPARE(message(), QStringLiteral("第1行:print语句出错"));
    QVERIFY(!m_dialog->run_pending());
    // Its empty destination, now the newer file, is compiled again, not run.
    edit(IDC_MESSAGE)->setText(QString());
    // The failed compile left the destination empty and newer than the source, yet F5 compiles
    // again and reports the same error.
    QTest::keyClick(m_dialog.get(), Qt::Key_F5);
    QCOMPARE(message(), QStringLiteral("第1行:print语句出错"));
    QVERIFY(!m_dialog->run_pending());
    QCOMPARE(g_runState.load(), RUN_IDLE);
}

void EmulatorDlgTest::drop(const QString& path, bool accepted) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Dropped on the source field, which hands files to the dialog.
    QWidget* target = edit(IDC_SOURCE_PATH); // the edits too take files for the dialog
    // The drag-enter decides acceptance; a rejected file gets no drop event.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // When the drag-enter is refused no drop follows, so the fields cannot change.
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted) return;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
}

void EmulatorDlgTest::dropped_files_choose_the_source_or_the_destination() {
    // A .bas file becomes the source and gives a destination with the same stem and .bsc.
    drop(QStringLiteral("/data/程序/a.bas"), true);
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), QStringLiteral("/data/程序/a.bas"));
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/程序/a.bsc"));
    // The upper-case .BSC is still taken as a destination and fills only that field.
    drop(QStringLiteral("/data/other.BSC"), true);
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/other.BSC"));
    // Any other accepted file becomes the source; the destination is kept because it was not
    // derived from the old source.
    drop(QStringLiteral("/data/b.txt"), true);
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), QStringLiteral("/data/b.txt"));
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/other.BSC"));
    // Both dropped sources are recorded, newest first.
    QCOMPARE(CEmulatorDlg::recent_sources(),
             QStringList({QStringLiteral("/data/b.txt"), QStringLiteral("/data/程序/a.bas")}));
    // The PNG is refused at drag-enter and the source stays.
    drop(QStringLiteral("/data/picture.png"), false);
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), QStringLiteral("/data/b.txt"));
}

void EmulatorDlgTest::a_chosen_source_renames_a_derived_destination() {
    std::optional<QString> answer = QStringLiteral("/data/程序/first.bas");
    m_dialog->set_file_chooser([&](QWidget*, const FileChoice&) { return answer; });
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    // The first chosen source derives the destination's name.
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/程序/first.bsc"));
    // A destination named after the old source follows the new one.
    answer = QStringLiteral("/data/second.txt");
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), QStringLiteral("/data/second.txt"));
    // A destination derived from the previous source follows the new one, whatever its extension.
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/second.bsc"));
    // One the user typed or chose stays.
    edit(IDC_DEST_PATH)->setText(QStringLiteral("/data/typed.bsc"));
    answer = QStringLiteral("/data/third.bas");
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    // A typed destination is no longer derived, so a new source leaves it alone.
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/typed.bsc"));
    answer = QStringLiteral("/data/chosen.bsc");
    QTest::mouseClick(button(IDC_CHOOSE_DEST), Qt::LeftButton);
    answer = QStringLiteral("/data/fourth.bas");
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    // A destination picked with its own chooser is kept in the same way.
    QCOMPARE(edit(IDC_DEST_PATH)->text(), QStringLiteral("/data/chosen.bsc"));
}

void EmulatorDlgTest::f5_runs_a_destination_only_when_made_from_the_source() {
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    const QString guess = m_files->filePath(QStringLiteral("guess.bas"));
    const QString shapes = m_files->filePath(QStringLiteral("shapes.bas"));
    const QString dest = m_files->filePath(QStringLiteral("guess.bsc"));
    write_source(QStringLiteral("shapes.bas"), "XPRINT \"SHAPES\"\nEND\n");
    write_source(QStringLiteral("guess.bas"), "XPRINT \"GUESS\"\nEND\n");
    // Presses F5, waits for the run to end and checks what it printed.
    auto f5_shows = [&](const QString& shown) {
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        QVERIFY(m_dialog->run_pending());
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
        QCOMPARE(message(), shown);
    };
    std::optional<QString> answer = guess;
    m_dialog->set_file_chooser([&](QWidget*, const FileChoice&) { return answer; });
    // Ctrl+O opens the source chooser, answered here with guess.bas.
    QTest::keyClick(m_dialog.get(), Qt::Key_O, Qt::ControlModifier);
    // guess.bsc did not exist, so F5 compiles guess.bas and runs it.
    f5_shows(QStringLiteral("GUESS"));

    // Ctrl+O picks shapes.bas, older than guess.bsc: its own program runs.
    answer = shapes;
    QTest::keyClick(m_dialog.get(), Qt::Key_O, Qt::ControlModifier);
    // The new source renames the derived destination to shapes.bsc.
    QCOMPARE(edit(IDC_DEST_PATH)->text(), m_files->filePath(QStringLiteral("shapes.bsc")));
    f5_shows(QStringLiteral("SHAPES"));

    // Into a destination the user names, newer than the source but made from
    // another one.
    edit(IDC_DEST_PATH)->setText(dest);
    // guess.bsc is newer than shapes.bas but was made from guess.bas, so F5 compiles shapes.bas
    // into it instead of running the old program.
    f5_shows(QStringLiteral("SHAPES"));
    // Now current: run as it is.
    const QDateTime compiled = QFileInfo(dest).lastModified();
    // A pause, so a needless second compile would leave a different modification time.
    QTest::qWait(20);
    f5_shows(QStringLiteral("SHAPES"));
    QCOMPARE(QFileInfo(dest).lastModified(), compiled);

    // A table that names no source, as older ones do: compiled again.
    QFile table(dest + QStringLiteral(".lines"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QList<QByteArray> rows = table.readAll().split('\n');
    table.close();
    QCOMPARE(rows.value(0), QByteArray("quillo-lines 2"));
    rows[0] = "quillo-lines 1";
    // The header is changed to version 1 and the third row removed, which leaves the table naming
    // no source.
    rows.removeAt(2);
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write(rows.join('\n'));
    table.close();
    f5_shows(QStringLiteral("SHAPES"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    // F5 compiled again and wrote the table anew in format 2.
    QVERIFY(table.readLine().startsWith("quillo-lines 2"));
}

void EmulatorDlgTest::recent_sources_are_kept_in_the_profile() {
    std::optional<QString> answer;
    m_dialog->set_file_chooser([&](QWidget*, const FileChoice&) { return answer; });
    QStringList newest_first;
    // Nine choices, p1.bas to p9.bas; only the newest MAX_RECENT_SOURCES are kept, newest first.
    for (int i = 1; i <= 9; ++i) {
        answer = QStringLiteral("/data/p%1.bas").arg(i);
        QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
        newest_first.prepend(*answer);
    }
    QCOMPARE(CEmulatorDlg::recent_sources(), newest_first.mid(0, MAX_RECENT_SOURCES));
    // Choosing one again moves it to the front; it is listed once.
    answer = QStringLiteral("/data/p5.bas");
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    newest_first.removeAll(*answer);
    newest_first.prepend(*answer);
    QCOMPARE(CEmulatorDlg::recent_sources(), newest_first.mid(0, MAX_RECENT_SOURCES));

    // The context menu offers them; taking one makes it the source.
    std::unique_ptr<QMenu> menu(m_dialog->create_context_menu());
    QMenu* recent = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text().startsWith(QStringLiteral("最近")))
            recent = action->menu();
    QVERIFY(recent);
    QCOMPARE(recent->actions().size(), MAX_RECENT_SOURCES);
    // Taking the third entry makes it the source.
    recent->actions().at(2)->trigger();
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), newest_first.at(2));
}

void EmulatorDlgTest::closing_does_not_wait_for_a_delay() {
    // Once the pixel shows, the program has just begun a 2.55 s DELAY: a close that
    // waited for it would take two seconds and more.
    compile_and_run("PSET(0, 0, 1)\nDO\nDELAY(255)\nLOOP\nEND\n");
    // The pixel appears just before the first DELAY starts, so the close below begins during that
    // delay.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->grab().toImage().pixelColor(SCREEN_LEFT, SCREEN_TOP), INK,
                              WAIT_MS);
    QElapsedTimer closing;
    closing.start();
    m_dialog->close();
    m_dialog.reset();
    // Well under the 2.55 s of the delay; the elapsed milliseconds are printed if the check fails.
    QVERIFY2(closing.elapsed() < 1500, qPrintable(QString::number(closing.elapsed())));
}

void EmulatorDlgTest::closing_from_outside_closes_the_context_menu() {
    // The helper opens the context menu at this point and closes the dialog from outside while the
    // menu is up.
    const OutsideClose closed = close_from_outside_with_menu_open(*m_dialog, QPoint(20, 20));
    QVERIFY(closed.menu_shown);
    QVERIFY(!closed.menu_left_open);
    QVERIFY(!QApplication::activePopupWidget());
}

void EmulatorDlgTest::the_key_map_keeps_a_margin_on_both_sides() {
    std::unique_ptr<QMenu> menu(m_dialog->create_context_menu());
    QAction* key_map = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("按键对照"))) key_map = action;
    QVERIFY(key_map);
    // Context object for the timer: had it been destroyed before firing, the lambda would not run.
    QObject timers;
    QString title;
    int left = -1;
    int right = -1;
    // trigger() blocks while the modal box runs its own event loop; this zero-delay timer fires
    // inside that loop, reads the box and closes it.
    QTimer::singleShot(0, &timers, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        title = box->windowTitle();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // Only the label showing KEY_LEGEND is measured.
            if (label->text() != QString::fromUtf8(KEY_LEGEND)) continue;
            // Where the text's longest line begins and ends in the box.
            const int text_width = label->fontMetrics().size(0, label->text()).width();
            const int start = label->mapTo(box, label->contentsRect().topLeft()).x();
            left = start;
            // Right margin: box width less the text's left edge and its width.
            right = box->width() - (start + text_width);
        }
        box->close();
    });
    key_map->trigger();
    QCOMPARE(title, QStringLiteral("按键对照"));
    // At least 9 pixels on the left, and the two margins differ by at most 2.
    QVERIFY2(left >= 9 && std::abs(left - right) <= 2,
             qPrintable(QStringLiteral("left %1 right %2").arg(left).arg(right)));
}

void EmulatorDlgTest::the_editor_runs_its_source_here_and_shows_its_run_error() {
    // CRLF line ends; four lines plus the empty block after the last line break make five blocks.
    write_source(QStringLiteral("edited.bas"), "A = 0\r\nPRINT 1\r\nB = 1 / A\r\nEND\r\n");
    const QString source = m_files->filePath(QStringLiteral("edited.bas"));
    edit(IDC_SOURCE_PATH)->setText(source);
    // Ctrl+E opens the editor on the source in the field.
    QTest::keyClick(m_dialog.get(), Qt::Key_E, Qt::ControlModifier);
    CSourceEditor* editor = m_dialog->editor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->file_path(), source);
    QCOMPARE(editor->edit()->document()->blockCount(), 5);

    // Its F5 saves, compiles here (the destination named after the source) and runs.
    editor->edit()->moveCursor(QTextCursor::End);
    // Typing makes the editor's text modified, so F5 must save it first.
    QTest::keyClicks(editor->edit(), "REM");
    QTest::keyClick(editor->edit(), Qt::Key_F5);
    // F5 in the editor saved the text and set the destination named after the source.
    QVERIFY(!editor->is_modified());
    QCOMPARE(edit(IDC_DEST_PATH)->text(), m_files->filePath(QStringLiteral("edited.bsc")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("第3行:Zero Divided!"));
    // The editor marks the line the run error named and offers its text on that line.
    QCOMPARE(editor->edit()->run_error_line(), 3);
    QVERIFY(editor->edit()->problem_tip(3).contains(QStringLiteral("Zero Divided!")));
    // A second Ctrl+E brings the same editor up.
    QCOMPARE(m_dialog->open_editor(), editor);
}

void EmulatorDlgTest::closing_asks_about_the_editors_unsaved_text() {
    write_source(QStringLiteral("unsaved.bas"), "END\r\n");
    // QPointer turns null when the editor is deleted, which the check after Discard waits for.
    QPointer<CSourceEditor> editor =
        m_dialog->open_editor(m_files->filePath(QStringLiteral("unsaved.bas")));
    QVERIFY(editor);
    QTest::keyClicks(editor->edit(), "CLS");
    // Cancelled, the dialog and the editor stay.
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Cancel)->click();
    });
    m_dialog->reject();
    // Cancel keeps both the dialog and the editor open.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(editor && editor->isVisible());
    // Given up, both close.
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Discard)->click();
    });
    m_dialog->reject();
    QVERIFY(!m_dialog->isVisible());
    // The editor goes away after reject() returns, hence the retry.
    QTRY_VERIFY(!editor);
    QFile file(m_files->filePath(QStringLiteral("unsaved.bas")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Discard wrote nothing: the file still holds what was written before the edit.
    QCOMPARE(file.readAll(), QByteArray("END\r\n"));
}

void EmulatorDlgTest::the_editors_diagnostics_wait_while_a_program_runs() {
    write_source(QStringLiteral("waits.bas"), "END\r\n");
    CSourceEditor* editor = m_dialog->open_editor(m_files->filePath(QStringLiteral("waits.bas")));
    // The editor compiles its text in the background; at least one result must arrive before the
    // run starts.
    QTRY_VERIFY_WITH_TIMEOUT(editor->diagnostics_shown() > 0, WAIT_MS);
    // The program's XPRINT and the editor's compiles share the message route.
    compile_and_run("XPRINT \"HI\"\nK = GETKEY()\nXPRINT \"BYE\"\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    const int shown = editor->diagnostics_shown();
    // Typing during the key wait would normally bring a new diagnostic.
    QTest::keyClicks(editor->edit(), "CLS");
    // 700 ms with the program waiting for a key, during which no diagnostic may appear.
    QTest::qWait(700);
    QCOMPARE(editor->diagnostics_shown(), shown);
    // Space ends GETKEY; the program prints BYE and finishes.
    QTest::keyClick(m_dialog.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("BYE"));
    // Once the run is over the held-back diagnostic arrives.
    QTRY_VERIFY_WITH_TIMEOUT(editor->diagnostics_shown() > shown, WAIT_MS);
    // Clears the typed text's modified flag, so closing the dialog in cleanup has no unsaved text
    // to ask about.
    editor->edit()->document()->setModified(false);
}

int main(int argc, char** argv) {
    // Offscreen unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The profile goes to a directory of the test's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The editor's recovery copies go to the same temporary directory.
    qputenv("XDG_DATA_HOME", config.path().toUtf8()); // the editor's recovery copies
    QApplication application(argc, argv);
    std::vector<std::string> boxes;
    // Message boxes raised through the platform helper are recorded here instead of shown.
    set_message_box_sink(
        [&](const std::string& text, const std::string&) { boxes.push_back(text); });
    EmulatorDlgTest test;
    // qExec returns the number of failed test functions.
    int failed = QTest::qExec(&test, argc, argv);
    // Any recorded message box counts as one more failure and its first text is printed.
    if (!boxes.empty()) {
        qWarning("unexpected message box: %s", boxes.front().c_str());
        ++failed;
    }
    return failed;
}

void EmulatorDlgTest::f1_opens_the_reference_on_the_word_the_message_names() {
    QTemporaryDir docs;
    QVERIFY(docs.isValid());
    QVERIFY(QDir(docs.path()).mkdir("reference"));
    // A minimal documentation tree: an index page and one reference page.
    for (const char* page : {"index.html", "reference/circle.html"}) {
        QFile file(docs.filePath(page));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>page</p>");
    }
    QFile words(docs.filePath("words.tsv"));
    QVERIFY(words.open(QIODevice::WriteOnly));
    // One tab-separated entry maps CIRCLE to its page.
    words.write("CIRCLE\treference/circle.html\n");
    words.close();
    // The environment variable points the reference viewer at this tree.
    qputenv("QUILLO_DOC_DIR", docs.path().toUtf8());

    // The detail line of a wrong call names CIRCLE.
    compile("CLS\nCIRCLE(1, 2)\nEND\n");
    QVERIFY(m_dialog->message_is_error());
    QTest::keyClick(m_dialog.get(), Qt::Key_F1);
    // The viewer F1 opens is a child of the dialog.
    auto* viewer = m_dialog->findChild<CReferenceViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->current_page(), QStringLiteral("reference/circle.html"));

    // Nothing named: the index.
    compile("CLS\nEND\n");
    QTest::keyClick(m_dialog.get(), Qt::Key_F1);
    QCOMPARE(viewer->current_page(), QStringLiteral("index.html"));
    viewer->close();
    // Removed so later slots do not use this directory, which is deleted when the slot returns.
    qunsetenv("QUILLO_DOC_DIR");
}

#include "emulator_dlg_test.moc"
