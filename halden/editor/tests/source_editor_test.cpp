// The editor window on Qt's offscreen platform, with the real diagnostics
// behind it: typing marks and clears errors, unsaved text is never lost.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <unistd.h>

#include "gui/reference_viewer.h"
#include "halden/editing/recovery_copy.h"
#include "halden/editor/code_edit.h"
#include "halden/editor/find_replace_dlg.h"
#include "halden/editor/source_editor.h"

namespace {
constexpr int WAIT_MS = 10000;
// GB2312, CR LF, as the examples are written.
const QByteArray PROGRAM = "CLS\r\n"
                           "PRINT \"\xC4\xE3\xBA\xC3\"\r\n"
                           "FOR I = 1 TO 3\r\n"
                           "  PRINT I\r\n"
                           "NEXT I\r\n"
                           "END\r\n";
} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it, so every test
// starts from a fresh temporary folder, a fresh shown window and empty message-box fields.
class SourceEditorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typing_an_error_marks_its_line_and_fixing_clears_it();
    void saving_keeps_the_code_and_the_line_ends();
    void closing_with_unsaved_changes_asks_data();
    void closing_with_unsaved_changes_asks();
    void the_recovery_copy_is_offered_after_a_crash();
    void a_file_changed_by_another_program_is_noticed();
    void block_words_show_where_the_cursor_stands();
    void enter_indents_after_a_block_word();
    void outline_and_definition_find_procedures_and_labels();
    void f1_opens_the_reference_on_the_word_under_the_cursor();
    void f5_saves_then_runs_and_a_run_error_marks_its_line();
    void replace_all_is_one_undo_step();
    void hostile_files_are_refused_or_edited_without_a_hang();

private:
    QString write_source(const QString& name, const QByteArray& bytes);
    // Waits until diagnostics newer than those seen so far are shown.
    void wait_for_diagnostics(int seen);
    // Answers the next message box with the button of this text; the box's text
    // and buttons are kept.
    void answer_next_box(const QString& button);
    void type(const QString& text);

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<CSourceEditor> m_editor;
    // Text and sorted button labels of the last box that answer_next_box answered; init clears
    // both so a test expecting no box can check for emptiness.
    QString m_boxText;
    QStringList m_boxButtons;
};

// The window is shown and exposed before a test starts because key clicks, mouse clicks on list
// items and modal boxes need a visible window, even on the offscreen platform.
void SourceEditorTest::init() {
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    // Recovery copies go to the test's own data folder.
    qputenv("XDG_DATA_HOME", m_files->filePath(QStringLiteral("data")).toUtf8());
    m_boxText.clear();
    m_boxButtons.clear();
    m_editor = std::make_unique<CSourceEditor>();
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

// The modified flag is cleared before the window goes, so it is torn down as if nothing were
// unsaved. The window is destroyed before the folder, so its worker thread and file watcher end
// while their files still exist.
void SourceEditorTest::cleanup() {
    if (m_editor) m_editor->edit()->document()->setModified(false);
    m_editor.reset();
    m_files.reset();
}

// An empty path comes back when the file cannot be opened, and the QVERIFY around open_file then
// fails. QFile truncates on WriteOnly and closes when it goes out of scope, so writing an existing
// name replaces its bytes.
QString SourceEditorTest::write_source(const QString& name, const QByteArray& bytes) {
    QString path = m_files->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

// The caller must read diagnostics_shown() before making the change. If it read the count
// afterwards and the update had already landed, the wait would look for a later update that never
// comes. Example: seen is 1 before typing, and the wait passes once the count reaches 2.
void SourceEditorTest::wait_for_diagnostics(int seen) {
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->diagnostics_shown() > seen, WAIT_MS);
}

// Must be armed before the call that opens the box, because that call blocks in the box's own
// event loop; the 5 ms timer fires inside that loop, finds the modal QMessageBox and clicks the
// button whose label matches.
void SourceEditorTest::answer_next_box(const QString& button) {
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        m_boxText = box->text();
        m_boxButtons.clear();
        for (QAbstractButton* each : box->buttons())
            m_boxButtons << each->text();
        m_boxButtons.sort();
        for (QAbstractButton* each : box->buttons())
            if (each->text() == button) each->click();
    });
    poll->start(5);
}

// Sending newline as Key_Return sends it through the editor's own Enter handling, so auto-indent
// applies as it would for a user.
void SourceEditorTest::type(const QString& text) {
    // Keys for what a keyboard types; other characters as an input method gives them.
    for (QChar c : text) {
        if (c == '\n')
            QTest::keyClick(m_editor->edit(), Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClicks(m_editor->edit(), QString(c));
        else
            m_editor->edit()->insertPlainText(QString(c));
    }
}

void SourceEditorTest::typing_an_error_marks_its_line_and_fixing_clears_it() {
    QVERIFY(m_editor->open_file(write_source(QStringLiteral("a.bas"), PROGRAM)));
    // The count starts at 0, so this waits for the first diagnostics after opening.
    wait_for_diagnostics(0);
    QVERIFY(m_editor->edit()->problems().empty());
    // With no problems, the list still holds one placeholder item.
    QCOMPARE(m_editor->problem_list()->item(0)->text(), QStringLiteral("没有发现问题"));

    // Line 4 becomes "  PRINT I +": the compiler refuses it.
    m_editor->edit()->go_to_line(4);
    QTest::keyClick(m_editor->edit(), Qt::Key_End);
    // Read before typing, as wait_for_diagnostics requires.
    int seen = m_editor->diagnostics_shown();
    QElapsedTimer clock;
    clock.start();
    type(QStringLiteral(" +"));
    wait_for_diagnostics(seen);
    // The clock covers typing, the pause and the worker's compile, so the whole round must finish
    // within a second.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_editor->edit()->problems().size(), size_t(1));
    const EditorProblem& error = m_editor->edit()->problems().front();
    QCOMPARE(error.kind, ProblemKind::error);
    QCOMPARE(error.line, 4);
    QVERIFY(m_editor->edit()->problem_tip(4).startsWith(QStringLiteral("第4行:")));
    QVERIFY(m_editor->edit()->problem_tip(3).isEmpty());
    // The problem list names it; a click goes to its line.
    QListWidgetItem* item = m_editor->problem_list()->item(0);
    QVERIFY(item->text().startsWith(QStringLiteral("第4行:")));
    m_editor->edit()->go_to_line(1);
    QTest::mouseClick(m_editor->problem_list()->viewport(), Qt::LeftButton, {},
                      m_editor->problem_list()->visualItemRect(item).center());
    QCOMPARE(m_editor->edit()->textCursor().blockNumber(), 3);

    // Fixed: the mark goes.
    QTest::keyClick(m_editor->edit(), Qt::Key_End);
    seen = m_editor->diagnostics_shown();
    // The two backspaces remove the " +" typed above, restoring the original line.
    QTest::keyClick(m_editor->edit(), Qt::Key_Backspace);
    QTest::keyClick(m_editor->edit(), Qt::Key_Backspace);
    wait_for_diagnostics(seen);
    QVERIFY(m_editor->edit()->problems().empty());
    QVERIFY(m_editor->edit()->problem_tip(4).isEmpty());
}

void SourceEditorTest::saving_keeps_the_code_and_the_line_ends() {
    const QString path = write_source(QStringLiteral("b.bas"), PROGRAM);
    QVERIFY(m_editor->open_file(path));
    QCOMPARE(m_editor->edit()->document()->findBlockByNumber(1).text(),
             QStringLiteral("PRINT \"你好\""));
    // The cursor lands at the start of the END line, so the REM text and Return go in before it,
    // pushing END down.
    m_editor->edit()->go_to_line(6);
    type(QStringLiteral("REM 完"));
    QTest::keyClick(m_editor->edit(), Qt::Key_Return);
    QVERIFY(m_editor->is_modified());
    // The star after the name marks unsaved changes.
    QVERIFY(m_editor->windowTitle().startsWith(QStringLiteral("b.bas*")));
    QVERIFY(m_editor->save());
    QVERIFY(!m_editor->is_modified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is the program without its last 5 bytes ("END\r\n"), then the new line and END
    // again: the typed newline is written as CR LF and the new text in GB2312.
    QCOMPARE(file.readAll(), PROGRAM.left(PROGRAM.size() - 5) + "REM \xCD\xEA\r\nEND\r\n");
}

// Each row gives the button to press, whether close() should report the window closed, and whether
// the typed text should reach the file.
void SourceEditorTest::closing_with_unsaved_changes_asks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save") << QStringLiteral("保存") << true << true;
    QTest::newRow("discard") << QStringLiteral("不保存") << true << false;
    QTest::newRow("cancel") << QStringLiteral("取消") << false << false;
}

void SourceEditorTest::closing_with_unsaved_changes_asks() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const QString path = write_source(QStringLiteral("c.bas"), PROGRAM);
    QVERIFY(m_editor->open_file(path));
    type(QStringLiteral("REM x\n"));
    // Written now rather than on the timer; the copy's name comes from the path and this process's
    // id.
    m_editor->write_recovery_now();
    const std::string copy =
        recovery_folder() + "/" + recovery_file_name(path.toStdString(), long(getpid()));
    QVERIFY(QFile::exists(QString::fromStdString(copy)));

    answer_next_box(answer);
    // close() goes through closeEvent, whose answer depends on the button pressed.
    QCOMPARE(m_editor->close(), closed);
    QCOMPARE(m_boxButtons, QStringList({"不保存", "保存", "取消"}));
    QVERIFY(m_boxText.contains(QStringLiteral("c.bas")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().startsWith("REM x"), saved);
    // A clean close takes the copy away; a cancelled one keeps it.
    QCOMPARE(QFile::exists(QString::fromStdString(copy)), !closed);
    // An unchanged text closes without asking.
    if (!closed) {
        // No box is armed here, so this close must not ask: undo and a cleared flag leave nothing
        // unsaved.
        m_editor->edit()->undo();
        m_editor->edit()->document()->setModified(false);
        QVERIFY(m_editor->close());
    }
}

void SourceEditorTest::the_recovery_copy_is_offered_after_a_crash() {
    const QString path = write_source(QStringLiteral("d.bas"), PROGRAM);
    // A process that is gone left its copy behind.
    const long gone = 999999999;
    // The copy's text differs from the file, so a restore is visible in the editor.
    QVERIFY(write_recovery_copy(recovery_folder(), path.toStdString(), gone,
                                "CLS\nPRINT \"恢复\"\nEND\n"));
    answer_next_box(QStringLiteral("恢复"));
    QVERIFY(m_editor->open_file(path));
    QVERIFY(m_boxText.contains(QStringLiteral("d.bas")));
    QCOMPARE(m_editor->edit()->toPlainText(), QStringLiteral("CLS\nPRINT \"恢复\"\nEND\n"));
    // The restored text is not yet on disk, so the window counts as modified.
    QVERIFY(m_editor->is_modified()); // not saved yet
    QVERIFY(!QFile::exists(QString::fromStdString(recovery_folder() + "/" +
                                                  recovery_file_name(path.toStdString(), gone))));

    // Declined, the copy is gone and the file is shown as it is.
    QVERIFY(write_recovery_copy(recovery_folder(), path.toStdString(), gone, "A=1\n"));
    // A second window opens the same path to meet the second copy written just above.
    auto other = std::make_unique<CSourceEditor>();
    answer_next_box(QStringLiteral("丢弃"));
    QVERIFY(other->open_file(path));
    QCOMPARE(other->edit()->toPlainText().left(4), QStringLiteral("CLS\n"));
    QVERIFY(!other->is_modified());
    // After declining, nothing remains to offer for this path.
    QVERIFY(copies_to_offer(recovery_folder(), path.toStdString(), "").empty());
}

void SourceEditorTest::a_file_changed_by_another_program_is_noticed() {
    const QString path = write_source(QStringLiteral("e.bas"), PROGRAM);
    QVERIFY(m_editor->open_file(path));
    QTest::qWait(20);
    // The rewrite changes the file's size and content, so it no longer matches what was read.
    write_source(QStringLiteral("e.bas"), "CLS\r\nEND\r\n");
    answer_next_box(QStringLiteral("重新载入"));
    // Called directly rather than waiting for the file watcher.
    m_editor->check_file_on_disk();
    QVERIFY(m_boxText.contains(QStringLiteral("e.bas")));
    // The reloaded text shows plain newlines for the CR LF bytes on disk.
    QCOMPARE(m_editor->edit()->toPlainText(), QStringLiteral("CLS\nEND\n"));
    // Our own save is no change by another program: nothing is asked.
    type(QStringLiteral("REM y\n"));
    // After this save the remembered size, time and hash must match the file, or the check below
    // would ask.
    QVERIFY(m_editor->save());
    m_boxText.clear();
    m_editor->check_file_on_disk();
    // Gives any queued question time to appear; none may.
    QTest::qWait(50);
    QVERIFY(m_boxText.isEmpty());
}

void SourceEditorTest::block_words_show_where_the_cursor_stands() {
    QVERIFY(m_editor->open_file(write_source(QStringLiteral("f.bas"), PROGRAM)));
    // go_to_line counts from 1, while the returned word lines count from 0: FOR is on block 2
    // (length 3) and NEXT on block 4.
    m_editor->edit()->go_to_line(5); // NEXT I
    auto words = m_editor->edit()->shown_block_words();
    QCOMPARE(words.size(), size_t(2));
    QCOMPARE(words[0].line, 2);
    QCOMPARE(words[0].length, 3);
    QCOMPARE(words[1].line, 4);
    m_editor->edit()->go_to_line(4); // PRINT I: none
    QVERIFY(m_editor->edit()->shown_block_words().empty());
}

void SourceEditorTest::enter_indents_after_a_block_word() {
    type(QStringLiteral("IF A THEN"));
    QTest::keyClick(m_editor->edit(), Qt::Key_Return);
    type(QStringLiteral("B = 1"));
    QTest::keyClick(m_editor->edit(), Qt::Key_Return);
    // The first Return indents two spaces after THEN; the second keeps the indent of the line
    // above.
    QCOMPARE(m_editor->edit()->toPlainText(), QStringLiteral("IF A THEN\n  B = 1\n  "));
    // Ctrl+Z removes the Return and its indent together as one step, and Ctrl+Y puts both back.
    QTest::keyClick(m_editor->edit(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_editor->edit()->toPlainText(), QStringLiteral("IF A THEN\n  B = 1"));
    QTest::keyClick(m_editor->edit(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_editor->edit()->toPlainText(), QStringLiteral("IF A THEN\n  B = 1\n  "));

    // A window without a file asks for a name; a new file is GB2312 with CR LF.
    const QString path = m_files->filePath(QStringLiteral("new.bas"));
    FileDialogRequest asked;
    // The file dialog is replaced by a hook that records the request and returns the path, so no
    // real dialog opens.
    m_editor->set_file_dialog([&](QWidget*, const FileDialogRequest& request) {
        asked = request;
        return QStringList{path};
    });
    m_editor->edit()->insertPlainText(QStringLiteral("PRINT \"新\""));
    QVERIFY(m_editor->save());
    QCOMPARE(asked.mode, FileDialogRequest::save);
    QCOMPARE(m_editor->file_path(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No trailing line end is added: the file ends with the text as typed, in GB2312 with CR LF
    // between lines.
    QCOMPARE(file.readAll(), QByteArray("IF A THEN\r\n  B = 1\r\n  PRINT \"\xD0\xC2\""));
}

void SourceEditorTest::outline_and_definition_find_procedures_and_labels() {
    QVERIFY(m_editor->open_file(write_source(QStringLiteral("g.bas"),
                                             "DECLARE SUB SHOW(N)\r\nSHOW(1)\r\nGOTO DONE\r\n"
                                             "DONE:\r\nEND\r\nSUB SHOW(N)\r\n  PRINT N\r\n"
                                             "END SUB\r\n")));
    wait_for_diagnostics(0);
    QCOMPARE(m_editor->outline_list()->count(), 2);
    QCOMPARE(m_editor->outline_list()->item(0)->text(), QStringLiteral("DONE:"));
    QCOMPARE(m_editor->outline_list()->item(1)->text(), QStringLiteral("SUB SHOW(N)"));
    m_editor->edit()->go_to_line(2);
    // From "SHOW(1)", F12 goes to the SUB on block 5, not to the DECLARE on block 0.
    QTest::keyClick(m_editor->edit(), Qt::Key_F12);
    QCOMPARE(m_editor->edit()->textCursor().blockNumber(), 5);
    m_editor->edit()->go_to_line(3);
    // With the cursor just past DONE, the word before it is still found, and the jump lands on the
    // label at block 3.
    QTest::keyClick(m_editor->edit(), Qt::Key_End);
    m_editor->go_to_definition();
    QCOMPARE(m_editor->edit()->textCursor().blockNumber(), 3);
}

void SourceEditorTest::f1_opens_the_reference_on_the_word_under_the_cursor() {
    QTemporaryDir docs;
    QVERIFY(docs.isValid());
    QVERIFY(QDir(docs.path()).mkdir("reference"));
    // A small reference tree in a temporary folder, with words.tsv mapping each word or two-word
    // statement to its page; QUILLO_DOC_DIR points the viewer there.
    for (const char* page : {"index.html", "reference/circle.html", "reference/if.html"}) {
        QFile file(docs.filePath(page));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>page</p>");
    }
    QFile words(docs.filePath("words.tsv"));
    QVERIFY(words.open(QIODevice::WriteOnly));
    words.write("CIRCLE\treference/circle.html\nEND IF\treference/if.html\n");
    words.close();
    qputenv("QUILLO_DOC_DIR", docs.path().toUtf8());

    QVERIFY(m_editor->open_file(write_source(
        QStringLiteral("r.bas"), "IF 1 THEN\r\n  circle(9, 9, 4)\r\nend if\r\nEND\r\n")));
    // The cursor inside "circle", past the indent.
    m_editor->edit()->go_to_line(2);
    QTextCursor at = m_editor->edit()->textCursor();
    at.movePosition(QTextCursor::StartOfBlock);
    // Two indent spaces plus two letters put the cursor inside "circle", which is matched to
    // CIRCLE regardless of case.
    at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    m_editor->edit()->setTextCursor(at);
    QTest::keyClick(m_editor->edit(), Qt::Key_F1);
    auto* viewer = m_editor->findChild<CReferenceViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->current_page(), QStringLiteral("reference/circle.html"));
    // A two-word statement from its first word, written in lower case.
    m_editor->edit()->go_to_line(3);
    // The cursor is at the start of "end if", so lookup begins at its first word and still finds
    // the two-word entry.
    QTest::keyClick(m_editor->edit(), Qt::Key_F1);
    QCOMPARE(viewer->current_page(), QStringLiteral("reference/if.html"));
    viewer->close();
    // Unset so later tests do not read these pages.
    qunsetenv("QUILLO_DOC_DIR");
}

void SourceEditorTest::f5_saves_then_runs_and_a_run_error_marks_its_line() {
    const QString path = write_source(QStringLiteral("h.bas"), PROGRAM);
    QVERIFY(m_editor->open_file(path));
    QString ran;
    // The handler checks the window is unmodified when it runs, which proves the save happens
    // before the run.
    m_editor->set_run_handler([&](const QString& source) {
        ran = source;
        QVERIFY(!m_editor->is_modified());
    });
    type(QStringLiteral("REM z\n"));
    QTest::keyClick(m_editor->edit(), Qt::Key_F5);
    QCOMPARE(ran, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("REM z\r\n"));

    m_editor->show_run_error(5, QStringLiteral("第5行:Zero Divided!"));
    QCOMPARE(m_editor->edit()->run_error_line(), 5);
    QVERIFY(m_editor->edit()->problem_tip(5).contains(QStringLiteral("Zero Divided!")));
    QVERIFY(m_editor->problem_list()->item(0)->text().startsWith(QStringLiteral("第5行:Zero")));
    // The mark follows the line as lines are added above it.
    m_editor->edit()->go_to_line(1);
    type(QStringLiteral("\n"));
    QCOMPARE(m_editor->edit()->run_error_line(), 6);
    // The next run starts without it.
    QTest::keyClick(m_editor->edit(), Qt::Key_F5);
    // A run error line of 0 means no mark: a new run clears the old one.
    QCOMPARE(m_editor->edit()->run_error_line(), 0);
}

void SourceEditorTest::replace_all_is_one_undo_step() {
    QVERIFY(m_editor->open_file(write_source(QStringLiteral("i.bas"), PROGRAM)));
    CFindReplaceDlg find(m_editor->edit(), m_editor.get());
    find.find_field()->setText(QStringLiteral("print"));
    find.replace_field()->setText(QStringLiteral("XPRINT"));
    QCOMPARE(find.replace_all(), 2);
    QCOMPARE(m_editor->edit()->toPlainText().count(QStringLiteral("XPRINT")), 2);
    // One undo reverts every replacement at once.
    m_editor->edit()->undo();
    QCOMPARE(m_editor->edit()->toPlainText().count(QStringLiteral("XPRINT")), 0);
    QVERIFY(find.find_next());
    QCOMPARE(m_editor->edit()->textCursor().selectedText(), QStringLiteral("PRINT"));
}

void SourceEditorTest::hostile_files_are_refused_or_edited_without_a_hang() {
    // Not text: refused with a message, the window stays as it was.
    answer_next_box(QStringLiteral("确定"));
    QVERIFY(
        !m_editor->open_file(write_source(QStringLiteral("x.bas"), QByteArray("CLS\0\x01", 5))));
    QVERIFY(m_boxText.contains(QStringLiteral("不是文本文件")));
    QVERIFY(m_editor->file_path().isEmpty());

    // 100,000 lines, one of a megabyte, and bytes that are no GB2312.
    QByteArray big;
    for (int i = 0; i < 100000; ++i)
        big += "A = A + 1\r\n";
    big += "REM " + QByteArray(1 << 20, 'x') + "\r\nPRINT \"\xFF\xFE\"\r\nEND\r\n";
    const QString path = write_source(QStringLiteral("big.bas"), big);
    answer_next_box(QStringLiteral("确定")); // the bytes shown as U+FFFD
    QVERIFY(m_editor->open_file(path));
    QVERIFY(m_boxText.contains(QStringLiteral("不能识别的字节")));
    // There are 100,000 lines, then REM, PRINT and END, making 100,003; the final CR LF adds an
    // empty block, giving 100,004.
    QCOMPARE(m_editor->edit()->blockCount(), 100004);
    wait_for_diagnostics(0);
    m_editor->edit()->go_to_line(100001);
    QTest::keyClick(m_editor->edit(), Qt::Key_End);
    type(QStringLiteral(" y"));
    m_editor->edit()->go_to_line(100003);
    QVERIFY(m_editor->edit()->toPlainText().contains(QStringLiteral("\uFFFD")));
    // U+FFFD has no GB2312 form: saving asks, and cancelled leaves the file alone.
    answer_next_box(QStringLiteral("取消"));
    // The save stops at the question about characters with no GB2312 form; after cancelling it
    // returns false and writes nothing.
    QVERIFY(!m_editor->save());
    QVERIFY(m_boxText.contains(QStringLiteral("GB2312")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file still holds exactly the bytes written before opening.
    QCOMPARE(file.readAll(), big);
}

QTEST_MAIN(SourceEditorTest)
#include "source_editor_test.moc"
