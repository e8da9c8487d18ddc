// The build dialog on Qt's offscreen platform, with stand-in tools behind it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "gui/dialog_font.h"
#include "gui/dialog_units.h"
#include "gui/file_filters.h"
#include "gui/testing/outside_close.h"
#include "ventra/build_dlg.h"
#include "ventra/tests/build_fixture.h"

using namespace build_fixture;

// Qt Test runs init before each slot and cleanup after it, so every case starts with a freshly
// built dialog, a new set of tools and one source file.
class BuildDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Remembers the working directory, writes b.bas with a CRLF line end into the tools' sources
    // folder, and opens the dialog on the tools' program directory.
    void init();
    // Undoes init in reverse: the dialog goes first, then the working directory is restored, and
    // only then are the tools' folders released.
    void cleanup();
    void the_dialog_has_its_controls_and_texts();
    void the_build_button_follows_model_and_target();
    void a_build_shows_the_tools_messages();
    void a_compile_error_is_shown_converted();
    void the_message_area_grows_with_the_window();
    void an_empty_source_leaves_the_message_area();
    void the_file_choosers_fill_the_paths();
    void the_about_box_names_the_version();
    void closing_from_outside_closes_the_context_menu();

private:
    // qobject_cast returns null when the control with that id is not a push button, so a wrong id
    // shows up as a crash in the caller rather than as a wrong match.
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(m_dialog->control(id)); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(m_dialog->control(id)); }
    QComboBox* models() { return qobject_cast<QComboBox*>(m_dialog->control(IDC_MODEL)); }
    // The comparisons below expect "\n" line ends here, although the pipeline's log ends its lines
    // with "\r\n".
    QString message() {
        return qobject_cast<QPlainTextEdit*>(m_dialog->control(IDC_MESSAGE))->toPlainText();
    }
    // Clicks the button with the mouse, so the build goes through the dialog's own click handling.
    void build() { QTest::mouseClick(button(IDC_BUILD), Qt::LeftButton); }

    // The working directory at init, which cleanup restores.
    std::filesystem::path m_back;
    std::unique_ptr<StandInTools> m_tools;
    std::unique_ptr<CBuildDlg> m_dialog;
};

void BuildDlgTest::init() {
    m_back = std::filesystem::current_path();
    m_tools = std::make_unique<StandInTools>();
    write_file(m_tools->sources + "b.bas", "CLS\r\n");
    m_dialog = std::make_unique<CBuildDlg>(QString::fromStdString(m_tools->program));
    // Points the pipeline at the tools' temporary folder, so it finds the error files the tools
    // leave there.
    m_dialog->pipeline().temp_directory = m_tools->temp;
    m_dialog->show();
    // A QVERIFY that fails in init skips the test slot.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void BuildDlgTest::cleanup() {
    m_dialog.reset();
    std::filesystem::current_path(m_back);
    m_tools.reset();
}

void BuildDlgTest::the_dialog_has_its_controls_and_texts() {
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ZQ可视化编译工具"));
    // The size is 205 by 117 dialog units, converted with the base units of the dialog's font.
    QCOMPARE(m_dialog->size(),
             dialog_units_to_pixels(dialog_base_units(dialog_font()), 0, 0, 205, 117).size());
    QStringList labels;
    for (QLabel* label : m_dialog->findChildren<QLabel*>())
        labels << label->text();
    // QVERIFY2 names the missing label text when a check fails.
    for (const char* text : {"BAS文件", "RLB文件", "目标：", "机型：", "编译连接信息"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QCOMPARE(m_dialog->findChild<QGroupBox*>()->title(), QStringLiteral("编译选项"));

    QStringList items;
    for (int i = 0; i < models()->count(); ++i)
        items << models()->itemText(i);
    // The items are in the order of the model table: index 0 is the simulator.
    QCOMPARE(items, (QStringList{"模拟器", "T510", "T520/T520T", "T530/T560"}));
    QCOMPARE(models()->currentIndex(), 0);
    auto* optimise = qobject_cast<QCheckBox*>(m_dialog->control(IDC_OPTIMISE));
    QCOMPARE(optimise->text(), QStringLiteral("优化"));
    QVERIFY(!optimise->isChecked());
    QCOMPARE(button(IDC_CHOOSE_SOURCE)->text(), QStringLiteral("..."));
    QCOMPARE(button(IDC_CHOOSE_LIBRARY)->text(), QStringLiteral("..."));
    // Model 0 is selected, so the button shows the simulator text.
    QCOMPARE(button(IDC_BUILD)->text(), QStringLiteral("编译并执行"));
    for (int id : {IDC_SOURCE_PATH, IDC_TARGET, IDC_LIBRARY_PATH})
        QVERIFY(edit(id)->text().isEmpty());
    QVERIFY(message().isEmpty());
    // Every control lies inside the dialog.
    for (int id = IDC_MODEL; id <= IDC_MESSAGE; ++id)
        if (QWidget* widget = m_dialog->control(id))
            QVERIFY2(m_dialog->rect().contains(widget->geometry()),
                     qPrintable(QString::number(id)));

    // The source filter becomes two name filters; the library filter becomes one with an empty
    // description.
    QCOMPARE(name_filters_from_windows(QString::fromUtf8(SOURCE_FILTER)),
             (QStringList{"ZQ程序(bas,txt) (*.bas *.txt)", "所有文件 (*)"}));
    QCOMPARE(name_filters_from_windows(QString::fromUtf8(LIBRARY_FILTER)),
             (QStringList{"(*.rlb)"}));
}

// Model 3 with an empty target gives "生成 " followed by nothing. Typing the 13 letters of
// "averylongname" shows only the first 8, "averylon". Going back to model 0 ignores the target
// entirely.
void BuildDlgTest::the_build_button_follows_model_and_target() {
    models()->setCurrentIndex(3);
    QCOMPARE(button(IDC_BUILD)->text(), QStringLiteral("生成 "));
    edit(IDC_TARGET)->setFocus();
    QTest::keyClicks(edit(IDC_TARGET), QStringLiteral("averylongname"));
    QCOMPARE(button(IDC_BUILD)->text(), QStringLiteral("生成 averylon"));
    models()->setCurrentIndex(0);
    QCOMPARE(button(IDC_BUILD)->text(), QStringLiteral("编译并执行"));
}

// A T510 build in which both tools succeed: the program lands beside the source, and no simulator
// starts because the model is not 0.
void BuildDlgTest::a_build_shows_the_tools_messages() {
    edit(IDC_SOURCE_PATH)->setText(QString::fromStdString(m_tools->sources + "b.bas"));
    models()->setCurrentIndex(1);
    build();
    QCOMPARE(message(), QStringLiteral("编译成功!!!\n连接成功!!!\n"));
    // An empty target name became test.bin, in the field and on the button.
    QCOMPARE(edit(IDC_TARGET)->text(), QStringLiteral("test.bin"));
    // "test.bin" is exactly 8 characters, so the button shows it whole.
    QCOMPARE(button(IDC_BUILD)->text(), QStringLiteral("生成 test.bin"));
    QVERIFY(exists(m_tools->sources + "test.bin"));
    QVERIFY(!m_tools->simulator_started());
}

void BuildDlgTest::a_compile_error_is_shown_converted() {
    // With the compile failing, the message holds only the error heading and the converted text,
    // with each "\r\n" shown as a line end. No link message follows it.
    m_tools->fail_compile("第3行:解析错误\r\nQUIT 是保留字，不能用作变量名\r\n");
    edit(IDC_SOURCE_PATH)->setText(QString::fromStdString(m_tools->sources + "b.bas"));
    build();
    QCOMPARE(message(),
             QStringLiteral("编译错误：\n第3行:解析错误\nQUIT 是保留字，不能用作变量名\n"));
}

// Opened at the dialog's size, the window may grow (and be maximised): the path
// fields widen with it, the message area takes the rest and the build button
// stays under it.
void BuildDlgTest::the_message_area_grows_with_the_window() {
    const QSize placed = m_dialog->size();
    // The minimum size equals the placed size, so the window can grow but never get smaller than
    // its layout.
    QCOMPARE(m_dialog->minimumSize(), placed);
    QVERIFY(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    QWidget* area = m_dialog->control(IDC_MESSAGE);
    QMap<int, QRect> before;
    for (int id : {IDC_SOURCE_PATH, IDC_CHOOSE_SOURCE, IDC_LIBRARY_PATH, IDC_CHOOSE_LIBRARY,
                   IDC_MESSAGE, IDC_BUILD, IDC_TARGET, IDC_MODEL})
        before[id] = m_dialog->control(id)->geometry();

    const int dx = 300, dy = 200;
    m_dialog->resize(placed + QSize(dx, dy));
    // QTRY_COMPARE polls, because the new size arrives through the event loop.
    QTRY_COMPARE(m_dialog->size(), placed + QSize(dx, dy));
    // The top-left corner stays in place while the bottom-right corner moves by (300, 200). The
    // build button below moves down by dy and widens by dx.
    QCOMPARE(area->geometry(), before[IDC_MESSAGE].adjusted(0, 0, dx, dy));
    QCOMPARE(m_dialog->control(IDC_BUILD)->geometry(), before[IDC_BUILD].adjusted(0, dy, dx, dy));
    for (int id : {IDC_SOURCE_PATH, IDC_LIBRARY_PATH})
        QCOMPARE(m_dialog->control(id)->geometry(), before[id].adjusted(0, 0, dx, 0));
    // The "..." buttons keep their size and shift right by dx, staying at the ends of the widened
    // path fields.
    for (int id : {IDC_CHOOSE_SOURCE, IDC_CHOOSE_LIBRARY})
        QCOMPARE(m_dialog->control(id)->geometry(), before[id].translated(dx, 0));
    for (int id : {IDC_TARGET, IDC_MODEL})
        QCOMPARE(m_dialog->control(id)->geometry(), before[id]);
    for (int id = IDC_MODEL; id <= IDC_MESSAGE; ++id)
        if (QWidget* widget = m_dialog->control(id))
            QVERIFY2(m_dialog->rect().contains(widget->geometry()),
                     qPrintable(QString::number(id)));

    // Back at its own size, every control is where the dialog places it.
    m_dialog->resize(placed);
    QTRY_COMPARE(m_dialog->size(), placed);
    for (auto at = before.cbegin(); at != before.cend(); ++at)
        QCOMPARE(m_dialog->control(at.key())->geometry(), at.value());
}

// The first build, for model 2, fills the message area. A second build with the source field
// cleared must leave that text exactly as it was.
void BuildDlgTest::an_empty_source_leaves_the_message_area() {
    edit(IDC_SOURCE_PATH)->setText(QString::fromStdString(m_tools->sources + "b.bas"));
    models()->setCurrentIndex(2);
    build();
    const QString earlier = message();
    QVERIFY(!earlier.isEmpty());
    edit(IDC_SOURCE_PATH)->clear();
    build();
    QCOMPARE(message(), earlier);
}

void BuildDlgTest::the_file_choosers_fill_the_paths() {
    QStringList filters;
    // The chooser is called once per click with that button's filter. The first call answers
    // a.bas, the second p.rlb, and the third returns nothing, as Cancel would. That third call
    // leaves the library path at p.rlb.
    m_dialog->set_file_chooser([&](QWidget*, const QString& filter) -> std::optional<QString> {
        filters << filter;
        if (filters.size() == 3) return {}; // Cancel
        return filters.size() == 1 ? QStringLiteral("/data/a.bas") : QStringLiteral("/data/p.rlb");
    });
    QTest::mouseClick(button(IDC_CHOOSE_SOURCE), Qt::LeftButton);
    QTest::mouseClick(button(IDC_CHOOSE_LIBRARY), Qt::LeftButton);
    QTest::mouseClick(button(IDC_CHOOSE_LIBRARY), Qt::LeftButton);
    QCOMPARE(filters,
             (QStringList{QString::fromUtf8(SOURCE_FILTER), QString::fromUtf8(LIBRARY_FILTER),
                          QString::fromUtf8(LIBRARY_FILTER)}));
    QCOMPARE(edit(IDC_SOURCE_PATH)->text(), QStringLiteral("/data/a.bas"));
    QCOMPARE(edit(IDC_LIBRARY_PATH)->text(), QStringLiteral("/data/p.rlb"));
}

void BuildDlgTest::the_about_box_names_the_version() {
    QString title;
    QStringList texts;
    // show_about runs a modal box that blocks. This zero-delay timer fires inside the box's event
    // loop, reads its title and labels, and accepts it so show_about returns. If no modal widget
    // is active, title stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        if (!about) return;
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>())
            texts << label->text();
        qobject_cast<QDialog*>(about)->accept();
    });
    m_dialog->show_about();
    QCOMPARE(title, QStringLiteral("关于 Ventra"));
    QVERIFY(texts.contains(QStringLiteral("Ventra 1.0 版")));
}

void BuildDlgTest::closing_from_outside_closes_the_context_menu() {
    // Opens the context menu at (5, 5), then closes the dialog from outside. The menu must have
    // appeared and must not be left open.
    const OutsideClose closed = close_from_outside_with_menu_open(*m_dialog, QPoint(5, 5));
    QVERIFY(closed.menu_shown);
    QVERIFY(!closed.menu_left_open);
}

// QTEST_MAIN makes the QApplication and runs each private slot in turn.
QTEST_MAIN(BuildDlgTest)
#include "build_dlg_test.moc"
