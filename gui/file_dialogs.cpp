#include "gui/file_dialogs.h"

#include <QFileDialog>

QStringList name_filters_of(const QString& windows_filter) {
    QStringList parts = windows_filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        qsizetype open = description.indexOf('(');
        if (open >= 0) description = description.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    return filters;
}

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
    dialog.setNameFilters(name_filters_of(request.filter));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}
