// The library dialog on Qt's offscreen platform: menus, keys, the file dialogs
// it asks for, its messages and the preview's pixels.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <deque>
#include <memory>

#include "platform/byte_file.h"
#include "platform/command_line_help.h"
#include "platform/message_box.h"
#include "tessel/bmp_writer.h"
#include "tessel/library_dlg.h"
#include "tessel/rlb_file.h"
#include "tessel/split_dlg.h"

namespace {
// The ground colour drawn around and beyond the picture in the preview.
const QRgb DARK_GREY = qRgb(0x40, 0x40, 0x40);
} // namespace

// Each slot is one test case; init and cleanup run around each, so every case starts with a fresh,
// empty, active dialog.
class LibraryDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void the_menu_has_every_item_with_its_id();
    void keys_act_anywhere_whatever_shift_or_ctrl();
    void add_delete_and_renumbering();
    void save_open_and_a_cancelled_open();
    void export_and_replace();
    void preview_pixels_in_both_views_and_zoomed();
    void split_sets_the_tile_size_and_the_label();
    void convert_asks_for_a_target_and_reports();
    void about_box();
    void dropped_files_are_added_in_order();
    void unsaved_edits_are_asked_about_and_marked_in_the_title();
    void undo_and_redo_every_edit();
    void the_window_resizes_and_the_preview_scrolls_fits_and_shows_the_split();

private:
    // Writes a 24-bit bitmap into the case's temporary folder and returns its path; missing pixels
    // are white, and the write result is not checked.
    QString write_bmp(const QString& name, int width, int height, std::vector<uint32_t> pixels);
    // The list's lines as shown, each a four-digit number and the picture's name.
    QStringList lines() const;
    // Sends a key click to the focused widget, making the dialog active first when needed.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Runs check on the modal dialog that the next step opens, then closes it.
    void on_next_modal(std::function<void(QWidget*)> check);
    // Answers the next question box with the button of this text; gives its text.
    void answer_next_question(const QString& button, QString* text);
    // Colour of the preview's top-left pixel, taken from a grab of the client area.
    QRgb preview_pixel();

    // A fresh temporary folder for each case, removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<CLibraryDlg> m_dialog;
    // An empty queue answers with an empty list, which the dialog treats as a cancel.
    std::deque<QStringList> m_answers;         // what the file dialogs answer, in turn
    std::vector<FileDialogRequest> m_requests; // what they were asked
    // Text of every message box shown, caught by the sink set in init.
    std::vector<std::string> m_messages;
    // The sink that was active before init; cleanup puts it back.
    MessageBoxSink m_previousSink;
};

// Each case needs a temporary folder, a message sink, a file-dialog stub, and a shown, active
// dialog whose picture list has the focus.
void LibraryDlgTest::init() {
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    m_answers.clear();
    m_requests.clear();
    m_messages.clear();
    // Message boxes are routed here, so no real box blocks the test; the title argument is
    // ignored.
    m_previousSink = set_message_box_sink(
        [this](const std::string& text, const std::string&) { m_messages.push_back(text); });
    m_dialog = std::make_unique<CLibraryDlg>();
    // The stub records every request and pops one queued answer, so a case queues its answers
    // before the action that asks for them.
    m_dialog->set_file_dialog([this](QWidget*, const FileDialogRequest& request) {
        m_requests.push_back(request);
        if (m_answers.empty()) return QStringList();
        QStringList answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
    m_dialog->show();
    // Key shortcuts need the window exposed and active, so both are awaited before any case
    // starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // The keys are sent to the focused widget, so the list having the focus is the starting point
    // for every key test.
    m_dialog->control(IDC_PICTURE_LIST)->setFocus();
}

void LibraryDlgTest::cleanup() {
    // The dialog goes first: the stub and the sink both capture this, and restoring the sink only
    // after the dialog is gone keeps any message shown while it closes in m_messages. The folder
    // goes last, once nothing uses its files.
    m_dialog.reset();
    set_message_box_sink(std::move(m_previousSink));
    m_files.reset();
}

QString LibraryDlgTest::write_bmp(const QString& name, int width, int height,
                                  std::vector<uint32_t> pixels) {
    pixels.resize(size_t(width) * size_t(height), 0xFFFFFF);
    std::vector<uint8_t> file = encode_bmp24(width, height, pixels.data());
    QString path = m_files->filePath(name);
    write_whole_file(path.toStdString(), file.data(), file.size());
    return path;
}

QStringList LibraryDlgTest::lines() const {
    QStringList got;
    auto* list = qobject_cast<QListWidget*>(m_dialog->control(IDC_PICTURE_LIST));
    for (int i = 0; i < list->count(); ++i)
        got << list->item(i)->text();
    return got;
}

void LibraryDlgTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The offscreen platform does not give the activation back when a modal
    // dialog closes, and shortcuts need an active window.
    if (m_dialog->isVisible() && !QApplication::activeModalWidget() &&
        QApplication::activeWindow() != m_dialog.get()) {
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget the click goes to the dialog itself.
    QTest::keyClick(focus ? focus : m_dialog.get(), key, modifiers);
}

void LibraryDlgTest::on_next_modal(std::function<void(QWidget*)> check) {
    // A zero-delay timer fires only once the modal's own event loop is running, because the action
    // that opens the modal blocks until the modal closes.
    QTimer::singleShot(0, this, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        check(modal);
        // Closing the modal lets the blocked action return to the test.
        modal->close();
    });
}

void LibraryDlgTest::answer_next_question(const QString& button, QString* text) {
    // Polls, as the events of the step before the question may run the timer.
    auto* poll = new QTimer(this);
    // poll is captured by value, and text must outlive the answer; callers pass a local that lives
    // until the blocking step returns.
    connect(poll, &QTimer::timeout, this, [poll, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // deleteLater rather than delete, because this slot is running inside the timer's own
        // timeout.
        poll->deleteLater();
        poll->stop();
        *text = box->text();
        QStringList buttons;
        for (QAbstractButton* each : box->buttons())
            buttons << each->text();
        // Sorted so the check ignores the order in which the box lays out its buttons.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"不保存", "保存", "取消"}));
        for (QAbstractButton* each : box->buttons())
            if (each->text() == button) each->click();
    });
    poll->start(5);
}

QRgb LibraryDlgTest::preview_pixel() {
    // PREVIEW_LEFT is the x at which the preview starts in the client area, so this is the
    // picture's top-left pixel at any zoom.
    return m_dialog->client()->grab().toImage().pixel(PREVIEW_LEFT, 0);
}

void LibraryDlgTest::the_menu_has_every_item_with_its_id() {
    struct Item {
        int id;
        const char* text;
    };
    // Each text carries its mnemonic after '&' and, for items with a key, the key after a tab.
    const Item items[] = {
        {ID_FILE_OPEN, "打开(&O)\tO"},      {ID_FILE_SAVE, "保存(&S)\tS"},
        {ID_FILE_SAVE_AS, "另存为(&A)..."}, {ID_FILE_EXIT, "退出(&X)"},
        {ID_PICTURE_ADD, "添加\tA"},        {ID_PICTURE_DELETE, "删除\tD"},
        {ID_PICTURE_REPLACE, "替换\tR"},    {ID_PICTURE_SPLIT, "分割\tP"},
        {ID_PICTURE_EXPORT, "导出\tE"},     {ID_CONVERT_T510, "T510"},
        {ID_CONVERT_T520, "T520/T520T"},    {ID_CONVERT_T530, "T530/T560"},
        {ID_ABOUT, "关于工具..."},          {ID_VIEW_GREY, "四灰阶"},
        {ID_VIEW_COLOUR, "真彩色"},
    };
    for (const Item& item : items) {
        QAction* action = m_dialog->menu_action(item.id);
        QVERIFY2(action, qPrintable(QString::number(item.id)));
        QCOMPARE(action->text(), QString::fromUtf8(item.text));
    }
    QStringList titles;
    for (QAction* popup : m_dialog->menu_bar()->actions())
        titles << popup->text();
    // The order of the popups in the menu bar is part of what is checked.
    QCOMPARE(titles, QStringList({"文件(&F)", "资源(&R)", "转换(&C)", "关于(&A)", "查看(&V)"}));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("QUILLO Tesseler"));
    QCOMPARE(qobject_cast<QLabel*>(m_dialog->control(IDC_SPLIT_LABEL))->text(),
             QStringLiteral("分割："));

    // The popups, the context menu among them, in the menu bar's font.
    for (QAction* popup : m_dialog->menu_bar()->actions())
        QCOMPARE(popup->menu()->font(), m_dialog->menu_bar()->font());
    QFont context_font;
    // The popup runs its own event loop, so this zero-delay timer fires while it is open, and
    // sendEvent returns only after the timer closes it.
    QTimer::singleShot(0, this, [&context_font] {
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        context_font = popup->font();
        popup->close();
    });
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(200, 100),
                              m_dialog->mapToGlobal(QPoint(200, 100)));
    QApplication::sendEvent(m_dialog.get(), &context);
    QCOMPARE(context_font, m_dialog->menu_bar()->font());

    // Exit ends the dialog without asking.
    m_dialog->menu_action(ID_FILE_EXIT)->trigger();
    QVERIFY(!m_dialog->isVisible());
}

// Letter keys act with or without Shift or Ctrl but not with Alt, and each dialog a key opens is
// counted through m_requests.
void LibraryDlgTest::keys_act_anywhere_whatever_shift_or_ctrl() {
    // A: the file dialog for several bitmaps.
    press(Qt::Key_A);
    QCOMPARE(m_requests.size(), size_t(1));
    QCOMPARE(m_requests[0].mode, FileDialogRequest::open_many);
    QCOMPARE(m_requests[0].default_extension, QStringLiteral("bmp"));
    QVERIFY(m_requests[0].filter.startsWith(
        QStringLiteral("位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*|")));
    press(Qt::Key_A, Qt::ShiftModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    // A, Shift+A and Ctrl+A each asked once: three requests.
    QCOMPARE(m_requests.size(), size_t(3));
    // With Alt it is a system key; other letters do nothing.
    press(Qt::Key_A, Qt::AltModifier);
    // P needs a selected picture and X has no action, so neither asks for a file.
    press(Qt::Key_P);
    press(Qt::Key_X);
    QCOMPARE(m_requests.size(), size_t(3));

    // D, E and R need a selection: none yet, so nothing happens.
    press(Qt::Key_D);
    press(Qt::Key_E);
    press(Qt::Key_R);
    QCOMPARE(m_requests.size(), size_t(3));
    // With nothing selected these keys also show no message.
    QVERIFY(m_messages.empty());

    // S without a library path asks where to save; O asks what to open.
    press(Qt::Key_S);
    QCOMPARE(m_requests.back().mode, FileDialogRequest::save);
    QCOMPARE(m_requests.back().default_extension, QStringLiteral("rlb"));
    QCOMPARE(m_requests.back().filter, QStringLiteral("资源库(*.rlb)|*.rlb|所有文件(*.*)|*.*|"));
    press(Qt::Key_O);
    QCOMPARE(m_requests.back().mode, FileDialogRequest::open_one);
    QCOMPARE(m_requests.back().default_extension, QStringLiteral("rlb"));
    // Three from A, one from S and one from O.
    QCOMPARE(m_requests.size(), size_t(5));
    QVERIFY(m_dialog->isVisible());
}

// Two Adds of 1 x 1 bitmaps, the second listing a file that does not exist, which is skipped
// without a message.
void LibraryDlgTest::add_delete_and_renumbering() {
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << write_bmp(QStringLiteral("%1.bmp").arg(i), 1, 1, {});
    m_answers.push_back(paths.mid(0, 3));
    press(Qt::Key_A);
    m_answers.push_back(paths.mid(3) << m_files->filePath("missing.bmp"));
    press(Qt::Key_A);
    QCOMPARE(lines(),
             QStringList({"0001 1.bmp", "0002 2.bmp", "0003 3.bmp", "0004 4.bmp", "0005 5.bmp"}));
    auto* list = qobject_cast<QListWidget*>(m_dialog->control(IDC_PICTURE_LIST));
    // The last picture added is selected.
    QCOMPARE(list->currentRow(), 4);

    list->setCurrentRow(1);
    press(Qt::Key_D);
    // Deleting row 1 moves the last picture, 5.bmp, into its place, and every line is renumbered.
    QCOMPARE(lines(), QStringList({"0001 1.bmp", "0002 5.bmp", "0003 3.bmp", "0004 4.bmp"}));
    QCOMPARE(list->currentRow(), 1);
    list->setCurrentRow(3);
    press(Qt::Key_D);
    // Row 3 was the last of four, so after the delete the selection falls back to the new last
    // row, 2.
    QCOMPARE(list->currentRow(), 2); // the last line when k no longer exists
    QVERIFY(m_messages.empty());
}

// Covers Save without a path, Save to a known path, and an Open that is cancelled, malformed or
// missing, none of which may change what Save writes.
void LibraryDlgTest::save_open_and_a_cancelled_open() {
    m_answers.push_back({write_bmp("a.bmp", 2, 2, {}), write_bmp("b.bmp", 1, 1, {})});
    press(Qt::Key_A);
    const QString library = m_files->filePath("lib.rlb");
    m_answers.push_back({library});
    press(Qt::Key_S); // no path yet: Save As
    QCOMPARE(QString::fromStdString(m_dialog->library().path()), library);
    std::vector<uint8_t> saved;
    QVERIFY(read_whole_file(library.toStdString(), saved));
    press(Qt::Key_S); // now straight to the file
    // The Add and the first Save asked; the second Save did not.
    QCOMPARE(m_requests.size(), size_t(2));

    // A cancelled Open, then Save: the library stays in memory and on disk.
    press(Qt::Key_O);
    QCOMPARE(lines(), QStringList({"0001 a.bmp", "0002 b.bmp"}));
    QCOMPARE(QString::fromStdString(m_dialog->library().path()), library);
    press(Qt::Key_S);
    std::vector<uint8_t> again;
    QVERIFY(read_whole_file(library.toStdString(), again));
    QVERIFY(again == saved);

    // Opened again and saved once more, the same bytes.
    m_answers.push_back({library});
    press(Qt::Key_O);
    QCOMPARE(lines(), QStringList({"0001 a.bmp", "0002 b.bmp"}));
    auto* list = qobject_cast<QListWidget*>(m_dialog->control(IDC_PICTURE_LIST));
    // An opened library selects its first picture.
    QCOMPARE(list->currentRow(), 0);
    m_dialog->menu_action(ID_FILE_SAVE)->trigger();
    QVERIFY(read_whole_file(library.toStdString(), again));
    // Saving what was just opened writes byte-identical data.
    QVERIFY(again == saved);

    // A malformed or unreadable library is reported (or not) and changes nothing:
    // Save still writes the library that was being edited to its own file.
    const uint8_t bad[] = {9, 0, 0, 0};
    QVERIFY(write_whole_file(m_files->filePath("bad.rlb").toStdString(), bad, sizeof bad));
    m_answers.push_back({m_files->filePath("bad.rlb")});
    press(Qt::Key_O);
    m_answers.push_back({m_files->filePath("missing.rlb")});
    press(Qt::Key_O);
    QCOMPARE(lines(), QStringList({"0001 a.bmp", "0002 b.bmp"}));
    // The malformed file is reported and the missing one is not, so only one message.
    QCOMPARE(m_messages.size(), size_t(1));
    QCOMPARE(QString::fromStdString(m_messages[0]),
             QStringLiteral("资源库文件已损坏:\n9 幅图片的偏移表和目录超出了文件末尾"));
    press(Qt::Key_S);
    QVERIFY(read_whole_file(library.toStdString(), again));
    QVERIFY(again == saved);
    std::vector<uint8_t> still_bad;
    QVERIFY(read_whole_file(m_files->filePath("bad.rlb").toStdString(), still_bad));
    // Opening a damaged file never writes to it.
    QCOMPARE(still_bad.size(), sizeof bad);
}

// Export writes the stored bytes to a file the user chooses, starting in the library's folder
// under the picture's name, and refuses the library file itself.
void LibraryDlgTest::export_and_replace() {
    const QString first = write_bmp("first.bmp", 2, 1, {0x112233, 0x445566});
    m_answers.push_back({first});
    press(Qt::Key_A);
    QTemporaryDir out;
    const QString library = out.filePath("lib.rlb");
    m_answers.push_back({library});
    m_dialog->menu_action(ID_FILE_SAVE_AS)->trigger();
    std::vector<uint8_t> original, saved_library;
    QVERIFY(read_whole_file(first.toStdString(), original));
    QVERIFY(read_whole_file(library.toStdString(), saved_library));

    // A file of the picture's name is there already: the save dialog starts on
    // it, and a cancel leaves it as it was and says nothing.
    const QString exported = out.filePath("first.bmp");
    const uint8_t users[] = {'m', 'i', 'n', 'e'};
    QVERIFY(write_whole_file(exported.toStdString(), users, sizeof users));
    // No answer queued: the save dialog is cancelled.
    press(Qt::Key_E);
    QCOMPARE(m_requests.back().mode, FileDialogRequest::save);
    QCOMPARE(m_requests.back().default_extension, QStringLiteral("bmp"));
    // The suggested path is the library's folder joined with the picture's stored name.
    QCOMPARE(m_requests.back().initial_path, exported);
    QVERIFY(m_messages.empty());
    std::vector<uint8_t> kept;
    QVERIFY(read_whole_file(exported.toStdString(), kept));
    QVERIFY(kept == std::vector<uint8_t>(std::begin(users), std::end(users)));

    // The library itself is refused, also under another spelling.
    m_answers.push_back({library});
    press(Qt::Key_E);
    // The same file named through '/./' is also refused, so paths are compared beyond their
    // spelling.
    m_answers.push_back({out.path() + "/./lib.rlb"});
    press(Qt::Key_E);
    QCOMPARE(m_messages, (std::vector<std::string>{
                             "文件 " + library.toStdString() + "\n是正在编辑的资源库，不能被覆盖!",
                             "文件 " + out.path().toStdString() +
                                 "/./lib.rlb\n是正在编辑的资源库，不能被覆盖!"}));
    std::vector<uint8_t> library_now;
    QVERIFY(read_whole_file(library.toStdString(), library_now));
    QVERIFY(library_now == saved_library);
    m_messages.clear();

    // The place the user chose gets the picture as it was added.
    m_answers.push_back({exported});
    press(Qt::Key_E);
    QCOMPARE(m_messages,
             std::vector<std::string>{"文件 " + exported.toStdString() + "\n导出成功!"});
    std::vector<uint8_t> copy;
    QVERIFY(read_whole_file(exported.toStdString(), copy));
    // The export is byte for byte the file that was added.
    QVERIFY(copy == original);
    // The menu item exports as the key does.
    m_answers.push_back({out.filePath("again.bmp")});
    m_dialog->menu_action(ID_PICTURE_EXPORT)->trigger();
    // One message from the key's export and one from the menu's.
    QCOMPARE(m_messages.size(), size_t(2));
    QVERIFY(read_whole_file(out.filePath("again.bmp").toStdString(), copy));
    QVERIFY(copy == original);
    // A stored name that is no file name: the dialog starts in the library's folder.
    std::vector<PictureEntry> odd(1);
    odd[0].name = "..";
    QVERIFY(write_library(out.filePath("odd.rlb").toStdString(), odd));
    QCOMPARE(m_dialog->open_library_file(out.filePath("odd.rlb")),
             PictureLibrary::OpenResult::opened);
    press(Qt::Key_E);
    // The name cannot serve as a file name, so only the folder, with a trailing slash, is
    // suggested, and no message is shown.
    QCOMPARE(m_requests.back().initial_path, out.path() + '/');
    QCOMPARE(m_messages.size(), size_t(2));

    m_answers.push_back({write_bmp("second.bmp", 1, 1, {})});
    press(Qt::Key_R);
    QCOMPARE(m_requests.back().mode, FileDialogRequest::open_one);
    QCOMPARE(lines(), QStringList({"0001 second.bmp"}));
    // The replacement keeps its place and takes the new name; 54 bytes of BMP headers plus one
    // 24-bit pixel row padded to 4 bytes.
    QCOMPARE(m_dialog->library().entries()[0].data.size(), size_t(54 + 4));
}

void LibraryDlgTest::preview_pixels_in_both_views_and_zoomed() {
    // A 3 x 2 picture: the first row red, green, blue; the second white, mid grey, black.
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x000000};
    m_answers.push_back({write_bmp("c.bmp", 3, 2, {std::begin(colours), std::end(colours)})});
    press(Qt::Key_A);
    QImage shot = m_dialog->client()->grab().toImage();
    // The client's bottom-right corner is outside any picture, so it is ground.
    QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), DARK_GREY);
    // Column 3 is one past the 3-pixel-wide picture at zoom 1.
    QCOMPARE(shot.pixel(PREVIEW_LEFT + 3, 0), DARK_GREY);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shot.pixel(PREVIEW_LEFT + i % 3, i / 3), QRgb(0xFF000000 | colours[i]));

    m_dialog->menu_action(ID_VIEW_GREY)->trigger();
    QCOMPARE(m_dialog->view_mode(), VIEW_GREY);
    shot = m_dialog->client()->grab().toImage();
    // (114 R + 587 G + 229 B) / 1000, then & 0xC0.
    const int greys[] = {0x00, 0x80, 0x00, 0xC0, 0x40, 0x00};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shot.pixel(PREVIEW_LEFT + i % 3, i / 3), qRgb(greys[i], greys[i], greys[i]));

    m_dialog->menu_action(ID_VIEW_COLOUR)->trigger();
    press(Qt::Key_Plus);
    press(Qt::Key_Plus);
    // Zoom starts at 1 and each Plus adds one.
    QCOMPARE(m_dialog->zoom_factor(), 3);
    shot = m_dialog->client()->grab().toImage();
    // At zoom 3, (5, 2) falls in source pixel (1, 0), green, and (8, 5) in (2, 1), black.
    QCOMPARE(shot.pixel(PREVIEW_LEFT + 5, 2), QRgb(0xFF000000 | colours[1]));
    QCOMPARE(shot.pixel(PREVIEW_LEFT + 8, 5), QRgb(0xFF000000 | colours[5]));
    // x = 9 is one past 3 pixels times 3.
    QCOMPARE(shot.pixel(PREVIEW_LEFT + 9, 0), DARK_GREY);
    for (int i = 0; i < 10; ++i)
        m_dialog->menu_action(ID_VIEW_ZOOM_IN)->trigger();
    // Zooming in stops at MAX_ZOOM however often it is asked.
    QCOMPARE(m_dialog->zoom_factor(), MAX_ZOOM);

    // Without a selection only the grey ground is drawn.
    qobject_cast<QListWidget*>(m_dialog->control(IDC_PICTURE_LIST))->clearSelection();
    shot = m_dialog->client()->grab().toImage();
    QCOMPARE(shot.pixel(PREVIEW_LEFT, 0), DARK_GREY);
}

// The split dialog refuses text and negative numbers with a message each and keeps itself open; an
// accepted split sets the tile size and the label, which shows height before width.
void LibraryDlgTest::split_sets_the_tile_size_and_the_label() {
    m_answers.push_back({write_bmp("s.bmp", 32, 16, {})});
    press(Qt::Key_A);
    // Grabbing paints the preview, which is when the label is set.
    m_dialog->client()->grab(); // the label is written as the preview is drawn
    QCOMPARE(qobject_cast<QLabel*>(m_dialog->control(IDC_SPLIT_LABEL))->text(),
             QStringLiteral("分割：0 * 0"));
    // Queued before the trigger, because the split dialog's exec blocks until it is closed.
    QTimer::singleShot(0, this, [this] {
        auto* split = dynamic_cast<CSplitDlg*>(QApplication::activeModalWidget());
        QVERIFY(split);
        QCOMPARE(split->windowTitle(), QStringLiteral("分割设置"));
        // A close box only, and room for the whole title beside it.
        const Qt::WindowFlags flags = split->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // else the desktop adds its boxes
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
        QFont bold = split->font();
        bold.setBold(true);
        QVERIFY(split->width() >=
                QFontMetrics(bold).horizontalAdvance(split->windowTitle()) + 6 * 16);
        split->edit(IDC_TILE_WIDTH)->setText(QStringLiteral("8"));
        split->edit(IDC_TILE_HEIGHT)->setText(QStringLiteral("x"));
        split->accept(); // refused: not an integer
        QVERIFY(split->isVisible());
        QCOMPARE(m_messages, std::vector<std::string>{"请输入一个整数。"});
        // Negative sizes are refused too, with a message of their own.
        m_messages.clear();
        // A leading space is still read as a negative number, not as text.
        for (const char* refused : {"-5", " -1"}) {
            split->edit(IDC_TILE_HEIGHT)->setText(QString::fromUtf8(refused));
            split->accept();
            QVERIFY(split->isVisible());
        }
        QCOMPARE(m_messages, std::vector<std::string>(2, "请输入一个不小于 0 的整数。"));
        split->edit(IDC_TILE_HEIGHT)->setText(QStringLiteral("16"));
        split->accept();
    });
    m_dialog->menu_action(ID_PICTURE_SPLIT)->trigger();
    QCOMPARE(m_dialog->library().entries()[0].tile_width, 8);
    QCOMPARE(m_dialog->library().entries()[0].tile_height, 16);
    m_dialog->client()->grab();
    QCOMPARE(qobject_cast<QLabel*>(m_dialog->control(IDC_SPLIT_LABEL))->text(),
             QStringLiteral("分割：16 * 8"));
}

// Converting asks for a target first and then needs the library to have been saved to a file; each
// model then writes its own target.
void LibraryDlgTest::convert_asks_for_a_target_and_reports() {
    // Never saved: nothing to convert from.
    m_answers.push_back({m_files->filePath("t.lib")});
    m_dialog->menu_action(ID_CONVERT_T520)->trigger();
    QCOMPARE(m_requests.back().mode, FileDialogRequest::save);
    QCOMPARE(m_requests.back().default_extension, QStringLiteral("lib"));
    QCOMPARE(m_requests.back().filter, QStringLiteral("库文件(*.lib)|*.lib|"));
    // The library has no path yet, so even with a target chosen the conversion fails to open a
    // source.
    QCOMPARE(m_messages, std::vector<std::string>{"打开PC资源库文件失败！"});

    m_answers.push_back({write_bmp("a.bmp", 4, 4, {})});
    press(Qt::Key_A);
    m_answers.push_back({m_files->filePath("lib.rlb")});
    press(Qt::Key_S);
    for (int id : {ID_CONVERT_T510, ID_CONVERT_T520, ID_CONVERT_T530}) {
        m_messages.clear();
        m_answers.push_back({m_files->filePath(QStringLiteral("%1.lib").arg(id))});
        m_dialog->menu_action(id)->trigger();
        QCOMPARE(m_messages, std::vector<std::string>{"转换成功！"});
        std::vector<uint8_t> target;
        QVERIFY(read_whole_file(m_files->filePath(QStringLiteral("%1.lib").arg(id)).toStdString(),
                                target));
        // 8 for the count and one offset, 4 for the block size, 12 for the header, then a 4 x 4
        // picture at 2 bits a pixel (4 bytes) or, on the T530, 2 bytes a pixel (32 bytes).
        QCOMPARE(target.size(), size_t(8 + 4 + 12 + (id == ID_CONVERT_T530 ? 32 : 4)));
    }
    // Cancelled: nothing happens.
    m_messages.clear();
    m_dialog->menu_action(ID_CONVERT_T530)->trigger();
    QVERIFY(m_messages.empty());
}

void LibraryDlgTest::about_box() {
    QString title, text;
    on_next_modal([&](QWidget* modal) {
        title = modal->windowTitle();
        // The text is read from the child label with object name "name", if there is one.
        if (auto* name = modal->findChild<QLabel*>(QStringLiteral("name"))) text = name->text();
    });
    m_dialog->menu_action(ID_ABOUT)->trigger();
    QCOMPARE(title, QStringLiteral("关于 Tessel"));
    // The version the build gives, as --version prints it.
    QCOMPARE(text, QStringLiteral("Tessel %1 版").arg(QString::fromUtf8(suite_version())));
}

// A drop of several local files adds them in the order given, not sorted by name.
void LibraryDlgTest::dropped_files_are_added_in_order() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(write_bmp("z.bmp", 1, 1, {})),
                  QUrl::fromLocalFile(write_bmp("y.bmp", 1, 1, {}))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dialog.get(), &enter);
    // The drop only arrives if the drag enter was accepted.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dialog.get(), &drop);
    QCOMPARE(lines(), QStringList({"0001 z.bmp", "0002 y.bmp"}));
}

// Every way of closing or opening asks about unsaved edits, and the title carries a star while
// there are any.
void LibraryDlgTest::unsaved_edits_are_asked_about_and_marked_in_the_title() {
    const QString library = m_files->filePath("lib.rlb");
    m_answers.push_back({write_bmp("a.bmp", 1, 1, {})});
    press(Qt::Key_A);
    // With no file yet, the title uses a placeholder name.
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("未命名* - QUILLO Tesseler"));

    // Esc, Enter, the close box and Exit each ask; Cancel keeps the dialog open.
    const std::vector<std::function<void()>> closers = {
        [this] { press(Qt::Key_Escape); },
        [this] { press(Qt::Key_Return); },
        [this] { m_dialog->close(); },
        [this] { m_dialog->menu_action(ID_FILE_EXIT)->trigger(); },
    };
    for (const auto& close : closers) {
        QString asked;
        // Set up before each closer, since the question blocks the closer until it is answered.
        answer_next_question(QStringLiteral("取消"), &asked);
        close();
        QCOMPARE(asked, QStringLiteral("资源库已修改，是否保存？"));
        QVERIFY(m_dialog->isVisible());
    }
    // Save: Save As for a library without a path, then the dialog ends.
    QString asked;
    m_answers.push_back({library});
    // Save on a library without a path goes through Save As, answered from m_answers.
    answer_next_question(QStringLiteral("保存"), &asked);
    press(Qt::Key_Return);
    QVERIFY(!m_dialog->isVisible());
    // The title takes the file's name and loses the star.
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("lib.rlb - QUILLO Tesseler"));
    std::vector<uint8_t> saved;
    QVERIFY(read_whole_file(library.toStdString(), saved));

    // Saved and unchanged, it closes without a question.
    m_dialog->show();
    press(Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());

    // An edit, then Open: asked first; Cancel opens no file dialog.
    m_dialog->show();
    m_answers.push_back({write_bmp("b.bmp", 1, 1, {})});
    press(Qt::Key_A);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("lib.rlb* - QUILLO Tesseler"));
    // Kept so the check can show that Cancel opens no file dialog.
    const size_t requests = m_requests.size();
    answer_next_question(QStringLiteral("取消"), &asked);
    press(Qt::Key_O);
    QCOMPARE(m_requests.size(), requests);
    // Don't save: the dialog ends and the file stays as it was saved.
    answer_next_question(QStringLiteral("不保存"), &asked);
    m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
    std::vector<uint8_t> after;
    QVERIFY(read_whole_file(library.toStdString(), after));
    QVERIFY(after == saved);
}

// Five edits (two Adds, a Delete, a Replace and a Split) are undone and redone one by one, and the
// modified flag follows the saved point.
void LibraryDlgTest::undo_and_redo_every_edit() {
    QStringList paths;
    const uint32_t colours[] = {0x110000, 0x220000, 0x330000, 0x440000};
    for (int i = 0; i < 4; ++i)
        paths << write_bmp(QStringLiteral("%1.bmp").arg(i + 1), 1, 1, {colours[i]});
    m_answers.push_back(paths.mid(0, 3));
    press(Qt::Key_A);
    m_answers.push_back({paths[3]});
    press(Qt::Key_A);
    auto* list = qobject_cast<QListWidget*>(m_dialog->control(IDC_PICTURE_LIST));
    list->setCurrentRow(0);
    // The last picture, 4.bmp, moves into row 0: 4, 2, 3.
    press(Qt::Key_D);
    m_answers.push_back({write_bmp("r.bmp", 1, 1, {0x550000})});
    list->setCurrentRow(1);
    // Row 1 becomes r.bmp: 4, r, 3.
    press(Qt::Key_R);
    // Answers the split dialog that the trigger below will open, setting 8 wide and 16 high on row
    // 0.
    QTimer::singleShot(0, this, [] {
        auto* split = dynamic_cast<CSplitDlg*>(QApplication::activeModalWidget());
        QVERIFY(split);
        split->edit(IDC_TILE_WIDTH)->setText(QStringLiteral("8"));
        split->edit(IDC_TILE_HEIGHT)->setText(QStringLiteral("16"));
        split->accept();
    });
    list->setCurrentRow(0);
    m_dialog->menu_action(ID_PICTURE_SPLIT)->trigger();
    const QStringList edited = {"0001 4.bmp", "0002 r.bmp", "0003 3.bmp"};
    QCOMPARE(lines(), edited);

    // Each Ctrl+Z takes one edit back, the preview showing the picture it touched.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dialog->library().entries()[0].tile_width, 0);
    QCOMPARE(m_dialog->library().entries()[0].tile_height, 0);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lines(), QStringList({"0001 4.bmp", "0002 2.bmp", "0003 3.bmp"}));
    // Undoing the Replace selects the row it touched, and the preview shows 2.bmp again.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(preview_pixel(), QRgb(0xFF000000 | colours[1]));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lines(), QStringList({"0001 1.bmp", "0002 2.bmp", "0003 3.bmp", "0004 4.bmp"}));
    list->setCurrentRow(0);
    QCOMPARE(preview_pixel(), QRgb(0xFF000000 | colours[0]));
    list->setCurrentRow(3);
    QCOMPARE(preview_pixel(), QRgb(0xFF000000 | colours[3]));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lines(), QStringList({"0001 1.bmp", "0002 2.bmp", "0003 3.bmp"}));
    press(Qt::Key_Z, Qt::ControlModifier); // one Add of three pictures is one edit
    QVERIFY(lines().isEmpty());
    QVERIFY(!m_dialog->menu_action(ID_EDIT_UNDO)->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier); // nothing left to undo
    // Every edit has been undone, which matches the state the dialog opened with, so it counts as
    // unmodified.
    QVERIFY(!m_dialog->modified());

    // Redo by either key brings every edit back, in order.
    press(Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+Shift+Z redoes just as Ctrl+Y does.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lines(), QStringList({"0001 1.bmp", "0002 2.bmp", "0003 3.bmp", "0004 4.bmp"}));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(lines(), edited);
    QCOMPARE(m_dialog->library().entries()[0].tile_width, 8);
    QCOMPARE(m_dialog->library().entries()[0].tile_height, 16);
    list->setCurrentRow(1);
    QCOMPARE(preview_pixel(), QRgb(0xFF000000 | 0x550000));
    QVERIFY(!m_dialog->menu_action(ID_EDIT_REDO)->isEnabled());

    // Saved, undone and redone: unchanged again; a new edit after an undo past
    // the save can never reach the saved state by redo.
    m_answers.push_back({m_files->filePath("lib.rlb")});
    // The list is not empty and the library has no path, so S goes through the queued Save As.
    press(Qt::Key_S);
    QVERIFY(!m_dialog->modified());
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(m_dialog->modified());
    press(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!m_dialog->modified());
    press(Qt::Key_Z, Qt::ControlModifier);
    list->setCurrentRow(0);
    // A new edit after the undo drops the redo history, so the saved state cannot be reached
    // again.
    press(Qt::Key_D);
    QVERIFY(m_dialog->modified());
    QVERIFY(!m_dialog->menu_action(ID_EDIT_REDO)->isEnabled());
}

// The client starts at its fixed size but follows the window; the preview fills the rest to the
// right edge, scrolls when zoomed, fits the window on request, and draws the split's frame edges.
void LibraryDlgTest::the_window_resizes_and_the_preview_scrolls_fits_and_shows_the_split() {
    // Opened at the dialog's own size, but a window that can grow and be maximised.
    QCOMPARE(m_dialog->client()->size(), m_dialog->client_size());
    QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    m_dialog->resize(m_dialog->width() + 200, m_dialog->height() + 100);
    // QTRY waits until the resize has reached the client.
    QTRY_COMPARE(m_dialog->client()->width(), m_dialog->client_size().width() + 200);
    QScrollArea* preview = m_dialog->preview();
    QCOMPARE(preview->geometry().right(), m_dialog->client()->width() - 1);
    QCOMPARE(preview->x(), PREVIEW_LEFT);

    // 80 x 60 at 8x: the bottom-right corner is reached by scrolling.
    std::vector<uint32_t> pixels(80 * 60, 0xFF0000);
    // The last pixel is the bottom-right one, green against red elsewhere.
    pixels.back() = 0x00FF00;
    m_answers.push_back({write_bmp("big.bmp", 80, 60, pixels)});
    press(Qt::Key_A);
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Plus);
    // Seven Pluses from zoom 1.
    QCOMPARE(m_dialog->zoom_factor(), 8);
    // Lets the scroll area take the new picture size before its bars are read.
    QApplication::processEvents();
    QVERIFY(preview->horizontalScrollBar()->maximum() > 0);
    QVERIFY(preview->verticalScrollBar()->maximum() > 0);
    preview->horizontalScrollBar()->setValue(preview->horizontalScrollBar()->maximum());
    preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->maximum());
    QImage shot = preview->viewport()->grab().toImage();
    QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(0, 0xFF, 0));
    // Eight screen pixels in, still inside the same red neighbour of the green corner.
    QCOMPARE(shot.pixel(shot.width() - 9, shot.height() - 9), qRgb(0xFF, 0, 0));

    // Fit to window: the whole picture, enlarged by whole pixels, no scroll bars.
    m_dialog->menu_action(ID_VIEW_FIT)->trigger();
    QVERIFY(m_dialog->menu_action(ID_VIEW_FIT)->isChecked());
    QApplication::processEvents();
    QCOMPARE(preview->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(preview->verticalScrollBar()->maximum(), 0);
    const QSize room = preview->viewport()->size();
    // The largest whole factor at which 80 x 60 fits the viewport.
    const int scale = std::min(room.width() / 80, room.height() / 60);
    QVERIFY(scale >= 2);
    shot = preview->viewport()->grab().toImage();
    QCOMPARE(shot.pixel(80 * scale - 1, 60 * scale - 1), qRgb(0, 0xFF, 0));
    // One source pixel, that is scale screen pixels, to the left of the green one.
    QCOMPARE(shot.pixel(80 * scale - 1 - scale, 60 * scale - 1), qRgb(0xFF, 0, 0));
    // Just past the scaled picture is ground.
    QCOMPARE(shot.pixel(80 * scale, 0), DARK_GREY);
    // Zooming goes on from the fitted size and ends fitting.
    press(Qt::Key_Minus);
    QVERIFY(!m_dialog->fits_window());
    // Minus starts from the fitted factor rather than from the zoom before the fit.
    QCOMPARE(m_dialog->zoom_factor(), scale - 1);

    // With a split set, the frames' edges are drawn over the picture.
    while (m_dialog->zoom_factor() > 1)
        press(Qt::Key_Minus);
    QTimer::singleShot(0, this, [] {
        auto* split = dynamic_cast<CSplitDlg*>(QApplication::activeModalWidget());
        QVERIFY(split);
        // Frames 30 wide and 20 high on the 80 x 60 picture, at zoom 1.
        split->edit(IDC_TILE_WIDTH)->setText(QStringLiteral("30"));
        split->edit(IDC_TILE_HEIGHT)->setText(QStringLiteral("20"));
        split->accept();
    });
    m_dialog->menu_action(ID_PICTURE_SPLIT)->trigger();
    shot = preview->viewport()->grab().toImage();
    // Edges fall at multiples of the tile size inside the picture: x = 30 and 60, y = 20 and 40.
    for (QPoint on : {QPoint(30, 5), QPoint(60, 5), QPoint(5, 20), QPoint(5, 40)})
        QVERIFY2(shot.pixel(on) != qRgb(0xFF, 0, 0),
                 qPrintable(QStringLiteral("%1,%2").arg(on.x()).arg(on.y())));
    // Beside the edges the red shows; x = 75 has no edge because the next multiple of 30 is past
    // the width, and y = 59 is the last row.
    for (QPoint off : {QPoint(29, 5), QPoint(31, 5), QPoint(5, 19), QPoint(75, 5), QPoint(5, 59)})
        QCOMPARE(shot.pixel(off), qRgb(0xFF, 0, 0));
}

QTEST_MAIN(LibraryDlgTest)
#include "library_dlg_test.moc"
