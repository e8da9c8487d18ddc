#include "gui/file_dialogs.h"

#include "gui/file_filters.h"

#include <QFileDialog>

QStringList run_file_dialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    switch (request.mode) {
    case FileDialogRequest::open_one:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::open_many:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogRequest::save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    dialog.setDefaultSuffix(request.default_extension);
    dialog.setNameFilters(name_filters_from_windows(request.filter));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}
