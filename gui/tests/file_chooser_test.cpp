// Qt's own file chooser as the suite shows it, on Qt's offscreen platform.
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "gui/file_dialogs.h"

// Both slots run against Qt's widget-based chooser, whose tree view and model prepare_file_chooser
// needs to find.
class FileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void folders_in_chinese_and_columns_as_wide_as_their_lines();
    void a_save_starts_on_its_file_and_asks_before_replacing_it();
};

void FileChooserTest::folders_in_chinese_and_columns_as_wide_as_their_lines() {
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("sub")));
    // A long name makes the name column wider than its default, so it must be resized to show the
    // whole line.
    QFile file(files.filePath(QStringLiteral("a_rather_long_picture_name_here.bmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A thousand bytes give the size column a value to show.
    file.write(QByteArray(1000, 'x'));
    file.close();

    QFileDialog dialog;
    // The native dialog has no treeView or model, and prepare_file_chooser would then only set the
    // icon provider.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // Prepared before setDirectory, so the directoryLoaded connection is in place for the first
    // load.
    prepare_file_chooser(dialog);
    dialog.setDirectory(files.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(view && model);

    const QModelIndex folder = model->index(files.filePath(QStringLiteral("sub")));
    // QTRY waits, because the model reads the folder in the background.
    QTRY_COMPARE(model->type(folder), QStringLiteral("文件夹"));
    // Every line whole: no column narrower than what it shows.
    const QModelIndex picture = model->index(file.fileName());
    // A valid fourth column means the picture's row has been fully read.
    QTRY_VERIFY(model->data(picture.siblingAtColumn(3)).isValid());
    QApplication::processEvents();
    for (const QModelIndex& row : {folder, picture})
        for (int column = 0; column < 4; ++column) {
            const QString text = model->data(row.siblingAtColumn(column)).toString();
            // Each of the four columns must be strictly wider than the text it shows, for the
            // folder row and the file row.
            QTRY_VERIFY2(view->header()->sectionSize(column) >
                             view->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
        }
    // And the columns fit the dialog.
    int total = 0;
    for (int column = 0; column < 4; ++column)
        total += view->header()->sectionSize(column);
    // The widened dialog holds all four columns without a horizontal scroll.
    QTRY_VERIFY(total <= view->viewport()->width());
}

void FileChooserTest::a_save_starts_on_its_file_and_asks_before_replacing_it() {
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString existing = files.filePath(QStringLiteral("shapes.bas"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("10 PRINT 1\n");
    file.close();

    const FileDialogRequest request(FileDialogRequest::save, QStringLiteral("bmp"),
                                    QStringLiteral("位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*|"),
                                    existing);
    QString folder, name;
    bool asked = false;
    // A zero timer fires once run_file_dialog's exec has started its loop, when the file dialog is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The folder and the name field show how initial_path was split into directory and file
        // name.
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = edit->text();
        // OK on the file that is there: the question comes first; "No" keeps
        // the dialog open, which is then cancelled.
        QTimer::singleShot(0, dialog, [&asked, dialog] {
            // Queued before accept; accepting a save on an existing file opens the question in its
            // own loop, and this timer runs inside it.
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = question != nullptr;
            if (question) question->done(QMessageBox::No);
            // After "No" the file dialog stays open; rejecting it ends run_file_dialog with an
            // empty list.
            QTimer::singleShot(0, dialog, &QFileDialog::reject);
        });
        // accept is virtual, so this runs the file dialog's own accept, which makes the check on
        // the existing file.
        static_cast<QDialog*>(dialog)->accept();
    });
    const QStringList chosen = run_file_dialog(nullptr, request);
    QCOMPARE(folder, QFileInfo(files.path()).absoluteFilePath());
    QCOMPARE(name, QStringLiteral("shapes.bas"));
    QVERIFY(asked);
    // A cancelled dialog returns no paths.
    QVERIFY(chosen.isEmpty());
}

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"
