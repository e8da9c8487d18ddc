/*
 * Lays out the dialog's controls and serves as the view of the BuildPipeline it owns:
 * read_controls copies the controls into the pipeline's fields, show_fields writes them back, and
 * show_message and set_build_button_text carry the pipeline's reports. Geometry is given in dialog
 * units and recorded at the dialog's own size, so resizeEvent moves or stretches the anchored
 * controls by the growth alone. A build runs synchronously inside on_build, with waiting keeping
 * the window painted.
 */
#include "ventra/build_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "gui/about_box.h"
#include "gui/dialog_font.h"
#include "gui/dialog_units.h"
#include "gui/file_dialogs.h"
#include "gui/file_filters.h"
#include "gui/window_popups.h"
#include "platform/paths.h"
#include "ventra/model_commands.h"
#include "ventra/program_folders.h"
#include "ventra/ventra_icon.h"

namespace {
const char* const CAPTION = "ZQ可视化编译工具";
const char* const ABOUT_CAPTION = "关于 Ventra";
const char* const ABOUT_TEXT = "Ventra 1.0 版";

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The log keeps the tools' "\r\n"; the control breaks lines at "\n" alone.
QString shown_text(const std::string& text) {
    QString shown = from_utf8(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
} // namespace

// The default FileChooser; gives the first selected path, or nothing when the dialog is cancelled
// or returns no file.
std::optional<QString> choose_with_file_dialog(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent, QStringLiteral("打开"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters_from_windows(filter));
    prepare_file_chooser(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// An empty directory takes the program and tool directories from program_folders; a given one
// leaves tool_directory as the pipeline set it. The button text is set last, as show_fields blocks
// the signals that would set it.
CBuildDlg::CBuildDlg(const QString& program_directory, QWidget* parent)
    : QDialog(parent), m_pipeline(program_directory.isEmpty() ? program_folders().program_directory
                                                              : program_directory.toStdString(),
                                  this) {
    if (program_directory.isEmpty()) m_pipeline.tool_directory = program_folders().tool_directory;
    setWindowTitle(QString::fromUtf8(CAPTION));
    setWindowIcon(ventra_icon());
    setFont(dialog_font());
    close_popups_with(this);
    create_controls();
    show_fields(m_pipeline.fields);
    m_pipeline.update_build_button();
}

void CBuildDlg::create_controls() {
    DialogBaseUnits base = dialog_base_units(font());
    // 205 by 117 dialog units in the dialog font: the size every recorded geometry belongs to and
    // the smallest the window may get.
    m_placedSize = dialog_units_to_pixels(base, 0, 0, DIALOG_WIDTH, DIALOG_HEIGHT).size();
    setMinimumSize(m_placedSize);
    resize(m_placedSize);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(dialog_units_to_pixels(base, x, y, width, height));
    };
    auto label = [&](const char* text, int x, int y, int width) {
        place(new QLabel(QString::fromUtf8(text), this), x, y, width, 8);
    };
    auto button = [&](const char* text, int x, int y, int width, int height) {
        auto* made = new QPushButton(QString::fromUtf8(text), this);
        // Only the build button is default, so Enter in a field triggers the build and not
        // whichever button last had focus.
        made->setAutoDefault(false);
        place(made, x, y, width, height);
        return made;
    };
    auto edit = [&](int x, int y, int width) {
        auto* made = new QLineEdit(this);
        place(made, x, y, width, 13);
        return made;
    };

    // Created in tab order.
    label("BAS文件", 7, 9, 31);
    m_sourceEdit = edit(40, 7, 140);
    m_sourceButton = button("...", 183, 7, 15, 13);
    label("RLB文件", 7, 25, 31);
    m_libraryEdit = edit(40, 23, 140);
    m_libraryButton = button("...", 183, 23, 15, 13);

    place(new QGroupBox(QStringLiteral("编译选项"), this), 7, 39, 96, 71);
    label("目标：", 13, 53, 24);
    m_target = edit(38, 51, 58);
    label("机型：", 13, 71, 24);
    m_model = new QComboBox(this);
    // Item order is the model index the pipeline uses to pick from g_modelCommands, so the two
    // must stay in step.
    for (const ModelCommands& model : g_modelCommands)
        m_model->addItem(QString::fromUtf8(model.list_item));
    place(m_model, 38, 69, 58, 13);
    m_optimise = new QCheckBox(QStringLiteral("优化"), this);
    place(m_optimise, 13, 88, 40, 10);

    label("编译连接信息", 108, 41, 90);
    m_message = new QPlainTextEdit(this);
    m_message->setReadOnly(true);
    place(m_message, 108, 51, 90, 42);
    m_buildButton = button("编译并执行", 108, 96, 90, 14);
    m_buildButton->setDefault(true);
    // The log is created before the build button, so the default tab order is corrected to
    // optimise, build, log.
    setTabOrder(m_optimise, m_buildButton);
    setTabOrder(m_buildButton, m_message);

    // Growing the window by 40 by 30 pixels widens the path fields and the log by 40, shifts the
    // choose buttons 40 right, makes the log 30 taller and moves the build button 30 down while
    // widening it 40.
    m_anchored = {{m_sourceEdit, {}, grow_width},
                  {m_sourceButton, {}, move_right},
                  {m_libraryEdit, {}, grow_width},
                  {m_libraryButton, {}, move_right},
                  {m_message, {}, grow_width | grow_height},
                  {m_buildButton, {}, grow_width | move_down}};
    // resizeEvent always adds to these recorded rectangles, never to the current geometry, so
    // repeated resizes do not accumulate.
    for (Anchored& anchored : m_anchored)
        anchored.placed = anchored.widget->geometry();

    connect(m_buildButton, &QPushButton::clicked, this, [this] { on_build(); });
    connect(m_sourceButton, &QPushButton::clicked, this, [this] { on_choose_source(); });
    connect(m_libraryButton, &QPushButton::clicked, this, [this] { on_choose_library(); });
    connect(m_model, &QComboBox::currentIndexChanged, this,
            [this] { on_model_or_target_changed(); });
    connect(m_target, &QLineEdit::textChanged, this, [this] { on_model_or_target_changed(); });
}

void CBuildDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Clamped at zero; below the placed size the controls keep their recorded geometry.
    const int dx = std::max(0, width() - m_placedSize.width());
    const int dy = std::max(0, height() - m_placedSize.height());
    for (const Anchored& anchored : m_anchored) {
        QRect at = anchored.placed;
        if (anchored.anchor & move_right) at.translate(dx, 0);
        if (anchored.anchor & move_down) at.translate(0, dy);
        if (anchored.anchor & grow_width) at.setWidth(at.width() + dx);
        if (anchored.anchor & grow_height) at.setHeight(at.height() + dy);
        anchored.widget->setGeometry(at);
    }
}

// Ids without a control, such as 1002, give null.
QWidget* CBuildDlg::control(int id) const {
    switch (id) {
    case IDC_MODEL:
        return m_model;
    case IDC_OPTIMISE:
        return m_optimise;
    case IDC_SOURCE_PATH:
        return m_sourceEdit;
    case IDC_CHOOSE_SOURCE:
        return m_sourceButton;
    case IDC_TARGET:
        return m_target;
    case IDC_BUILD:
        return m_buildButton;
    case IDC_LIBRARY_PATH:
        return m_libraryEdit;
    case IDC_CHOOSE_LIBRARY:
        return m_libraryButton;
    case IDC_MESSAGE:
        return m_message;
    default:
        return nullptr;
    }
}

// Reads every control first, so writing the fields back replaces only the source path and keeps
// whatever else the user typed.
void CBuildDlg::set_source(const QString& path) {
    read_controls(m_pipeline.fields);
    m_pipeline.fields.source_path = path.toStdString();
    show_fields(m_pipeline.fields);
}

void CBuildDlg::read_controls(BuildFields& fields) {
    fields.source_path = m_sourceEdit->text().toStdString();
    fields.target_name = m_target->text().toStdString();
    fields.optimise = m_optimise->isChecked();
    // May be -1 for an empty combo box; build_and_run refuses any index outside the model range.
    fields.model_index = m_model->currentIndex();
    fields.message_text = m_message->toPlainText().toStdString();
    fields.library_path = m_libraryEdit->text().toStdString();
}

void CBuildDlg::show_fields(const BuildFields& fields) {
    // The pipeline refreshes the button itself after refreshing the fields.
    const QSignalBlocker model(m_model), target(m_target);
    m_sourceEdit->setText(from_utf8(fields.source_path));
    m_target->setText(from_utf8(fields.target_name));
    m_optimise->setChecked(fields.optimise);
    m_model->setCurrentIndex(fields.model_index);
    m_message->setPlainText(shown_text(fields.message_text));
    m_libraryEdit->setText(from_utf8(fields.library_path));
}

void CBuildDlg::show_message(const std::string& text) {
    m_message->setPlainText(shown_text(text));
    // Scrolls to the newest lines, then lets the window repaint, since the pipeline reports while
    // its build is still running.
    m_message->verticalScrollBar()->setValue(m_message->verticalScrollBar()->maximum());
    waiting();
}

void CBuildDlg::set_build_button_text(const std::string& text) {
    m_buildButton->setText(from_utf8(text));
}

void CBuildDlg::waiting() {
    // The window keeps painting while a tool runs; the user's input waits for
    // the build to end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CBuildDlg::on_build() {
    // build_and_run runs inside this call while waiting processes events, so the flag keeps a
    // second build from starting within it and tells reject to keep the dialog open.
    if (m_building) return;
    m_building = true;
    m_pipeline.build_and_run();
    m_building = false;
}

void CBuildDlg::on_choose_source() {
    // The chooser can be replaced with set_file_chooser; nothing chosen leaves the field as it
    // was.
    if (std::optional<QString> chosen = m_chooseFile(this, QString::fromUtf8(SOURCE_FILTER)))
        m_sourceEdit->setText(*chosen);
}

void CBuildDlg::on_choose_library() {
    if (std::optional<QString> chosen = m_chooseFile(this, QString::fromUtf8(LIBRARY_FILTER)))
        m_libraryEdit->setText(*chosen);
}

void CBuildDlg::on_model_or_target_changed() {
    // The button text depends on both model and target, so all controls are read before it is
    // refreshed.
    read_controls(m_pipeline.fields);
    m_pipeline.update_build_button();
}

void CBuildDlg::reject() {
    if (!m_building) QDialog::reject(); // a build in progress is finished first
}

void CBuildDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 Ventra(&A)..."), this, [this] { show_about(); });
    menu.exec(event->globalPos());
}

void CBuildDlg::show_about() {
    CAboutBox about(QString::fromUtf8(ABOUT_CAPTION), QString::fromUtf8(ABOUT_TEXT),
                    draw_ventra_icon(48), this);
    about.exec();
}
