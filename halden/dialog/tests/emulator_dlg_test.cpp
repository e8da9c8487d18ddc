// The emulator dialog on Qt's offscreen platform, with the real compiler and the
// real interpreter thread behind it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/dialog/emulator_app.h"
#include "halden/dialog/emulator_dlg.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {
const QColor INK(0x00, 0x00, 0x0F);
const QColor BACKGROUND(0xA7, 0xA7, 0x54);
constexpr int WAIT_MS = 5000;
} // namespace

class EmulatorDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void compile_shows_the_outcome_on_the_message_line_data();
    void compile_shows_the_outcome_on_the_message_line();
    void run_follows_the_run_state_and_shows_xprint();
    void stop_during_a_key_wait_ends_the_run_at_once();
    void keys_are_queued_while_running_and_not_while_idle();
    void a_file_choice_writes_the_profile_data();
    void a_file_choice_writes_the_profile();
    void the_emulated_screen_is_drawn_at_70_30();

private:
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(m_dialog->control(id)); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(m_dialog->control(id)); }
    QString message() { return edit(IDC_MESSAGE)->text(); }
    // Writes the source, fills both fields and presses Compile.
    void compile(const QByteArray& source);
    // Compiles and presses Run; the run is going on when it returns.
    void compile_and_run(const QByteArray& source);
    // True once the interpreter thread sleeps in a key wait of the running program.
    static bool waits_for_key() {
        return g_runState == RUN_REQUESTED && g_wakeEvent.has_blocked_waiter();
    }

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<CEmulatorDlg> m_dialog;
};

void EmulatorDlgTest::init() {
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    {
        ScopedLock hold(g_keyLock);
        g_keyQueue.clear();
    }
    m_dialog = std::make_unique<CEmulatorDlg>(QStringLiteral(HALDEN_FONT_DIR));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void EmulatorDlgTest::cleanup() {
    m_dialog.reset(); // stops a run still going on
    QCOMPARE(g_runState.load(), RUN_IDLE);
    m_files.reset();
}

void EmulatorDlgTest::compile(const QByteArray& source) {
    QString source_path = m_files->filePath(QStringLiteral("program.bas"));
    QFile file(source_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();
    edit(IDC_SOURCE_PATH)->setText(source_path);
    edit(IDC_DEST_PATH)->setText(m_files->filePath(QStringLiteral("program.bsc")));
    QTest::mouseClick(button(IDC_COMPILE), Qt::LeftButton);
}

void EmulatorDlgTest::compile_and_run(const QByteArray& source) {
    compile(source);
    QCOMPARE(message(), QStringLiteral("编译成功!"));
    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    QVERIFY(m_dialog->run_pending());
}

void EmulatorDlgTest::compile_shows_the_outcome_on_the_message_line_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("shown");
    QTest::newRow("success") << QByteArray("CLS\nEND\n") << QStringLiteral("编译成功!");
    QTest::newRow("error") << QByteArray("CLS\nPRINT \"X\nEND\n")
                           << QStringLiteral("第2行:print语句出错");
}

void EmulatorDlgTest::compile_shows_the_outcome_on_the_message_line() {
    QFETCH(QByteArray, source);
    QFETCH(QString, shown);
    compile(source);
    QCOMPARE(message(), shown);
}

void EmulatorDlgTest::run_follows_the_run_state_and_shows_xprint() {
    const int five[] = {IDC_CHOOSE_SOURCE, IDC_CHOOSE_DEST, IDC_COMPILE, IDC_SOURCE_PATH,
                        IDC_DEST_PATH};
    compile_and_run("XPRINT \"HI\"; 5\nK = GETKEY()\nXPRINT \"BYE\"\nEND\n");
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 停 止"));
    for (int id : five)
        QVERIFY2(!m_dialog->control(id)->isEnabled(), qPrintable(QString::number(id)));
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("HI;5"), WAIT_MS);

    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    QTest::keyClick(m_dialog.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("BYE"));
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 运 行"));
    for (int id : five)
        QVERIFY2(m_dialog->control(id)->isEnabled(), qPrintable(QString::number(id)));
}

void EmulatorDlgTest::stop_during_a_key_wait_ends_the_run_at_once() {
    compile_and_run("K = GETKEY()\nXPRINT \"AFTER\"\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    // The controls change before the interpreter thread confirms.
    QCOMPARE(g_runState.load(), RUN_IDLE);
    QCOMPARE(button(IDC_RUN)->text(), QStringLiteral(" 运 行"));
    QVERIFY(button(IDC_COMPILE)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    QCOMPARE(message(), QStringLiteral("编译成功!"));
}

void EmulatorDlgTest::keys_are_queued_while_running_and_not_while_idle() {
    QLineEdit* source = edit(IDC_SOURCE_PATH);
    source->setFocus();
    QTest::keyClicks(source, QStringLiteral("ab"));
    QCOMPARE(key_count(), 0);
    QCOMPARE(source->text(), QStringLiteral("ab"));

    // A program that never reads a key: every press stays queued.
    compile_and_run("DO\nLOOP\nEND\n");
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(m_dialog.get(), Qt::Key_A);
    QTest::sendKeyEvent(QTest::KeyAction::Press, m_dialog.get(), Qt::Key_A, QStringLiteral("A"),
                        Qt::NoModifier); // upper case without Shift: Caps Lock is on
    QTest::sendKeyEvent(QTest::KeyAction::Press, m_dialog.get(), Qt::Key_A, QStringLiteral("A"),
                        Qt::NoModifier, /*autorepeat*/ true);
    QTest::keyClick(m_dialog.get(), Qt::Key_Tab);
    QTest::keyClick(m_dialog.get(), Qt::Key_Return);
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QTest::keyClick(m_dialog.get(), Qt::Key_X, Qt::AltModifier); // a system key
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), focus);

    const KeyEvent expected[] = {{1, 0x41, 0}, {1, 0x41, 1}, {1, 0x41, 1},
                                 {1, 0x09, 1}, {1, 0x0D, 1}, {1, 0x1B, 1}};
    QCOMPARE(key_count(), int(std::size(expected)));
    for (const KeyEvent& want : expected) {
        KeyEvent got{};
        QVERIFY(key_pop(got));
        QCOMPARE(got.kind, want.kind);
        QCOMPARE(got.code, want.code);
        QCOMPARE(got.caps, want.caps);
    }

    QTest::mouseClick(button(IDC_RUN), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->run_pending(), WAIT_MS);
    // Idle again: Esc acts on the dialog.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QCOMPARE(key_count(), 0);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

void EmulatorDlgTest::a_file_choice_writes_the_profile_data() {
    QTest::addColumn<int>("button_id");
    QTest::addColumn<int>("edit_id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    QTest::newRow("source") << IDC_CHOOSE_SOURCE << IDC_SOURCE_PATH
                            << QStringLiteral("SrcPathString") << QStringLiteral("bas");
    QTest::newRow("destination") << IDC_CHOOSE_DEST << IDC_DEST_PATH
                                 << QStringLiteral("DestPathString") << QStringLiteral("bsc");
}

void EmulatorDlgTest::a_file_choice_writes_the_profile() {
    QFETCH(int, button_id);
    QFETCH(int, edit_id);
    QFETCH(QString, key);
    QFETCH(QString, extension);
    const std::string profile = CEmulatorApp::profile_path();
    QVERIFY(QString::fromStdString(profile).startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QFile::remove(QString::fromStdString(profile));

    std::vector<FileChoice> asked;
    std::optional<QString> answer = QStringLiteral("/data/程序/first.") + extension;
    m_dialog->set_file_chooser([&](QWidget*, const FileChoice& choice) {
        asked.push_back(choice);
        return answer;
    });
    QTest::mouseClick(button(button_id), Qt::LeftButton);
    QCOMPARE(edit(edit_id)->text(), *answer);
    QCOMPARE(QString::fromStdString(
                 profile_get_string(profile, "FilePathHistory", key.toStdString(), "-")),
             *answer);

    // The next choice starts from the remembered path; Cancel changes nothing.
    answer.reset();
    QTest::mouseClick(button(button_id), Qt::LeftButton);
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0].initial, QString());
    QCOMPARE(asked[1].initial, QStringLiteral("/data/程序/first.") + extension);
    QCOMPARE(asked[1].default_extension, extension);
    QCOMPARE(edit(edit_id)->text(), QStringLiteral("/data/程序/first.") + extension);
    QVERIFY(qt_name_filters(asked[1].filter).constLast() == QStringLiteral("All Files (*)"));
}

void EmulatorDlgTest::the_emulated_screen_is_drawn_at_70_30() {
    compile_and_run("PSET(0, 0, 1)\nPSET(159, 95, 1)\nK = GETKEY()\nEND\n");
    QTRY_VERIFY_WITH_TIMEOUT(waits_for_key(), WAIT_MS);
    QTest::qWait(50); // a few timer messages copy the screen
    QImage shot = m_dialog->grab().toImage();
    QCOMPARE(shot.pixelColor(SCREEN_LEFT, SCREEN_TOP), INK);
    QCOMPARE(shot.pixelColor(SCREEN_LEFT + 1, SCREEN_TOP), BACKGROUND);
    QCOMPARE(shot.pixelColor(SCREEN_LEFT + 159, SCREEN_TOP + 95), INK);
    QCOMPARE(shot.pixelColor(SCREEN_LEFT + 158, SCREEN_TOP + 95), BACKGROUND);
    QVERIFY(shot.pixelColor(SCREEN_LEFT - 1, SCREEN_TOP) != BACKGROUND);
    QVERIFY(shot.pixelColor(SCREEN_LEFT + 160, SCREEN_TOP + 95) != BACKGROUND);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The profile goes to a directory of the test's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication application(argc, argv);
    std::vector<std::string> boxes;
    set_message_box_sink(
        [&](const std::string& text, const std::string&) { boxes.push_back(text); });
    EmulatorDlgTest test;
    int failed = QTest::qExec(&test, argc, argv);
    if (!boxes.empty()) {
        qWarning("unexpected message box: %s", boxes.front().c_str());
        ++failed;
    }
    return failed;
}

#include "emulator_dlg_test.moc"
