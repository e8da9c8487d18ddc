// File dialogs asked for the way the dialogs' tables describe them: a default
// extension and a filter written "description|patterns|description|patterns|",
// patterns separated by ';'. A dialog holds a FileDialogFunction so that tests
// can answer in place of the user.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QFileDialog;
class QWidget;

struct FileDialogRequest {
    enum Mode { open_one, open_many, save };
    FileDialogRequest() = default;
    FileDialogRequest(Mode mode, QString default_extension, QString filter,
                      QString initial_path = {})
        : mode(mode), default_extension(std::move(default_extension)), filter(std::move(filter)),
          initial_path(std::move(initial_path)) {}

    Mode mode = open_one;
    QString default_extension;
    QString filter;
    // The file the dialog starts on: its folder is shown and its name filled in.
    // Empty for the dialog's usual start.
    QString initial_path;
};
// The chosen paths in the order the dialog gives them; empty when cancelled.
using FileDialogFunction = std::function<QStringList(QWidget* parent, const FileDialogRequest&)>;

// Qt's own file chooser made fit for the interface: a folder's type reads
// "文件夹", and the detail columns (and the dialog with them) grow to show
// their whole lines. Call before the dialog is shown.
void prepare_file_chooser(QFileDialog& dialog);

// The desktop's file dialog; saving asks before it overwrites.
QStringList run_file_dialog(QWidget* parent, const FileDialogRequest& request);
