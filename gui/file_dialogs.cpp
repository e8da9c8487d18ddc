#include "gui/file_dialogs.h"

#include "gui/file_filters.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

namespace {
// Qt's translations leave the type of a folder as "Folder".
class ChineseIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("文件夹");
        return QFileIconProvider::type(info);
    }
};

// Owns the icon provider for as long as the dialog lives. Created after the
// dialog's model, it is deleted after it too.
class ProviderHolder : public QObject {
public:
    explicit ProviderHolder(QObject* owner) : QObject(owner) {}
    ChineseIconProvider provider;
};

// Each column as wide as its widest line, and the dialog as wide as the columns,
// as far as the screen allows; a very long name is left to the name column's
// elision rather than pushing the others off the screen.
void fit_columns(QFileDialog& dialog, QTreeView& view) {
    const int screen_width = dialog.screen() ? dialog.screen()->availableGeometry().width() : 1024;
    int wanted = 0;
    for (int column = 0; column < view.header()->count(); ++column) {
        if (view.header()->isSectionHidden(column)) continue;
        view.resizeColumnToContents(column);
        if (column == 0 && view.header()->sectionSize(0) > screen_width * 2 / 5)
            view.header()->resizeSection(0, screen_width * 2 / 5);
        wanted += view.header()->sectionSize(column);
    }
    const int missing =
        wanted + view.verticalScrollBar()->sizeHint().width() - view.viewport()->width();
    if (missing > 0)
        dialog.resize(std::min(dialog.width() + missing, screen_width), dialog.height());
}
} // namespace

void prepare_file_chooser(QFileDialog& dialog) {
    auto* holder = new ProviderHolder(&dialog);
    dialog.setIconProvider(&holder->provider);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return; // the desktop's own chooser
    // The model reads a folder in the background; sized when it has.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                     [&dialog, view] { fit_columns(dialog, *view); });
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
    dialog.setNameFilters(name_filters_from_windows(request.filter));
    if (!request.initial_path.isEmpty()) {
        const QFileInfo initial(request.initial_path);
        dialog.setDirectory(initial.absolutePath());
        if (!initial.fileName().isEmpty()) dialog.selectFile(initial.fileName());
    }
    prepare_file_chooser(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}
