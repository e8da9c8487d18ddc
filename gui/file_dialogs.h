// File dialogs asked for the way the dialogs' tables describe them: a default
// extension and a filter written "description|patterns|description|patterns|",
// patterns separated by ';'. A dialog holds a FileDialogFunction so that tests
// can answer in place of the user.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileDialogRequest {
    enum Mode { open_one, open_many, save };
    Mode mode = open_one;
    QString default_extension;
    QString filter;
};
// The chosen paths in the order the dialog gives them; empty when cancelled.
using FileDialogFunction = std::function<QStringList(QWidget* parent, const FileDialogRequest&)>;

// The desktop's file dialog; saving asks before it overwrites.
QStringList run_file_dialog(QWidget* parent, const FileDialogRequest& request);
