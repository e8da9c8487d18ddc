#include "tessel/library_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/about_box.h"
#include "gui/dialog_font.h"
#include "gui/dialog_units.h"
#include "image/bitmap_decoder.h"
#include "platform/command_line_help.h"
#include "tessel/image_reader_import.h"
#include "tessel/library_convert.h"
#include "tessel/split_dlg.h"
#include "tessel/tessel_icon.h"

namespace {
const char* const BITMAP_FILTER = "位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*|";
// Add and Replace also take the pictures Qt reads, stored as bitmap files.
const char* const PICTURE_FILTER = "位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*|"
                                   "图片文件(*.png;*.gif;*.jpg;*.jpeg)|*.png;*.gif;*.jpg;*.jpeg|";
const char* const LIBRARY_FILTER = "资源库(*.rlb)|*.rlb|所有文件(*.*)|*.*|";
const char* const TARGET_FILTER = "库文件(*.lib)|*.lib|";
const QColor DARK_GREY(0x40, 0x40, 0x40); // the dark-grey stock brush

// Menu 129, one line per item: the popup it belongs to, the id, the text as the
// menu shows it (the key letter after the tab), the key that runs the command
// anywhere in the dialog, and the command. id 0 is a separator.
struct MenuItem {
    const char* popup;
    int id;
    const char* text;
    int key;
    void (*command)(CLibraryDlg&);
    const char* shortcuts = nullptr; // key combinations beyond the menu's letters, "; " apart
};
const MenuItem g_menuItems[] = {
    {"文件(&F)", ID_FILE_OPEN, "打开(&O)\tO", Qt::Key_O, [](CLibraryDlg& d) { d.open_library(); }},
    {"文件(&F)", ID_FILE_SAVE, "保存(&S)\tS", Qt::Key_S, [](CLibraryDlg& d) { d.save_library(); }},
    {"文件(&F)", ID_FILE_SAVE_AS, "另存为(&A)...", 0, [](CLibraryDlg& d) { d.save_library_as(); }},
    {"文件(&F)", 0, nullptr, 0, nullptr},
    {"文件(&F)", ID_FILE_EXIT, "退出(&X)", 0, [](CLibraryDlg& d) { d.accept(); }},
    {"资源(&R)", ID_PICTURE_ADD, "添加\t\tA", Qt::Key_A, [](CLibraryDlg& d) { d.add_pictures(); }},
    {"资源(&R)", ID_PICTURE_DELETE, "删除\t\tD", Qt::Key_D,
     [](CLibraryDlg& d) { d.delete_picture(); }},
    {"资源(&R)", ID_PICTURE_REPLACE, "替换\t\tR", Qt::Key_R,
     [](CLibraryDlg& d) { d.replace_picture(); }},
    // Shown with "P", but no key opens it.
    {"资源(&R)", ID_PICTURE_SPLIT, "分割\t\tP", 0, [](CLibraryDlg& d) { d.split_picture(); }},
    {"资源(&R)", ID_PICTURE_EXPORT, "导出\t\tE", Qt::Key_E,
     [](CLibraryDlg& d) { d.export_picture(); }},
    {"资源(&R)", 0, nullptr, 0, nullptr},
    {"资源(&R)", ID_EDIT_UNDO, "撤销", 0, [](CLibraryDlg& d) { d.undo(); }, "Ctrl+Z"},
    {"资源(&R)", ID_EDIT_REDO, "重做", 0, [](CLibraryDlg& d) { d.redo(); }, "Ctrl+Y; Ctrl+Shift+Z"},
    {"转换(&C)", ID_CONVERT_T510, "T510", 0, [](CLibraryDlg& d) { d.convert(ID_CONVERT_T510); }},
    {"转换(&C)", ID_CONVERT_T520, "T520/T520T", 0,
     [](CLibraryDlg& d) { d.convert(ID_CONVERT_T520); }},
    {"转换(&C)", ID_CONVERT_T530, "T530/T560", 0,
     [](CLibraryDlg& d) { d.convert(ID_CONVERT_T530); }},
    {"关于(&A)", ID_ABOUT, "关于工具...", 0, [](CLibraryDlg& d) { d.show_about(); }},
    {"查看(&V)", ID_VIEW_GREY, "四灰阶", 0, [](CLibraryDlg& d) { d.set_view(VIEW_GREY); }},
    {"查看(&V)", ID_VIEW_COLOUR, "真彩色", 0, [](CLibraryDlg& d) { d.set_view(VIEW_COLOUR); }},
    {"查看(&V)", 0, nullptr, 0, nullptr},
    {"查看(&V)", ID_VIEW_ZOOM_IN, "放大\t+", Qt::Key_Plus, [](CLibraryDlg& d) { d.zoom(1); }},
    {"查看(&V)", ID_VIEW_ZOOM_OUT, "缩小\t-", Qt::Key_Minus, [](CLibraryDlg& d) { d.zoom(-1); }},
    {"查看(&V)", ID_VIEW_FIT, "适合窗口", 0, [](CLibraryDlg& d) { d.fit_to_window(); }},
};

// The client area below the menu: the list with the label under it on the
// left, the preview to the right of PREVIEW_LEFT. It opens at the dialog's own
// size and follows the window's.
class ClientArea : public QWidget {
public:
    ClientArea(CLibraryDlg* dialog) : QWidget(dialog), m_dialog(dialog) {}
    QSize sizeHint() const override { return m_dialog->client_size(); }

protected:
    void resizeEvent(QResizeEvent*) override { m_dialog->place_controls(); }

private:
    CLibraryDlg* m_dialog;
};

// The picture at its zoom, as large as the scroll area's viewport at least.
class PreviewView : public QWidget {
public:
    PreviewView(CLibraryDlg* dialog) : m_dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_dialog->draw_preview(painter);
    }

private:
    CLibraryDlg* m_dialog;
};

QImage grey_view(const QImage& colour) {
    QImage grey(colour.size(), QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            int g = (114 * qRed(from[x]) + 587 * qGreen(from[x]) + 229 * qBlue(from[x])) / 1000;
            g &= 0xC0;
            to[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

std::string path_of(const QString& path) {
    return path.toStdString();
}
} // namespace

CLibraryDlg::CLibraryDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("QUILLO Tesseler"));
    setWindowIcon(tessel_icon());
    setFont(dialog_font());
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    create_menu();
    layout->setMenuBar(m_menuBar);

    // A window of its own, so that the desktop offers to maximise it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_client = new ClientArea(this);
    layout->addWidget(m_client);

    m_list = new QListWidget(m_client);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setAcceptDrops(false); // drops go to the dialog
    m_labelControl = new QLabel(m_label, m_client);
    m_preview = new QScrollArea(m_client);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setWidgetResizable(true);
    m_preview->setAcceptDrops(false);
    QPalette ground = m_preview->palette();
    ground.setColor(QPalette::Window, DARK_GREY);
    m_preview->setPalette(ground);
    m_previewView = new PreviewView(this);
    m_preview->setWidget(m_previewView);
    m_client->setMinimumSize(client_size() / 2);
    place_controls();
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { redraw(); });
    qApp->installEventFilter(this);
    update_state();
}

void CLibraryDlg::create_menu() {
    m_menuBar = new QMenuBar(this);
    QMenu* popup = nullptr;
    for (const MenuItem& item : g_menuItems) {
        const QString title = QString::fromUtf8(item.popup);
        if (!popup || popup->title() != title) {
            popup = m_menuBar->addMenu(title);
            // A popup is a window of its own and takes no font from the dialog.
            popup->setFont(font());
        }
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        // Qt shows what follows one tab as the key column.
        QString text = QString::fromUtf8(item.text).replace(QStringLiteral("\t\t"), "\t");
        QAction* action = popup->addAction(text);
        action->setData(item.id);
        action->setCheckable(item.id == ID_VIEW_FIT);
        if (item.shortcuts)
            action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(item.shortcuts)));
        connect(action, &QAction::triggered, this, [this, &item] { item.command(*this); });
    }
}

QAction* CLibraryDlg::menu_action(int id) const {
    for (QAction* action : m_menuBar->findChildren<QAction*>())
        if (action->data().toInt() == id && !action->isSeparator()) return action;
    return nullptr;
}

QWidget* CLibraryDlg::control(int id) const {
    switch (id) {
    case IDC_PICTURE_LIST:
        return m_list;
    case IDC_SPLIT_LABEL:
        return m_labelControl;
    default:
        return nullptr;
    }
}

int CLibraryDlg::selection() const {
    return m_list->currentItem() && m_list->currentItem()->isSelected() ? m_list->currentRow() : -1;
}

void CLibraryDlg::select_line(int line) {
    if (line >= m_list->count()) line = m_list->count() - 1;
    if (line >= 0) m_list->setCurrentRow(line);
}

void CLibraryDlg::redraw() {
    // The view is as large as the picture at its zoom, and the scroll area adds
    // scroll bars when that is larger than the room it has.
    QSize size(0, 0);
    if (const QImage* bitmap = shown_bitmap()) {
        const double scale = preview_scale();
        size = QSize(int(bitmap->width() * scale), int(bitmap->height() * scale));
    }
    m_previewView->setMinimumSize(size);
    m_previewView->update();
    m_client->update();
}

void CLibraryDlg::refill_list() {
    m_list->clear();
    for (size_t i = 0; i < m_library.count(); ++i)
        m_list->addItem(QString::fromStdString(m_library.list_line(i)));
}

void CLibraryDlg::make_picture_bitmap(size_t index) {
    if (m_bitmaps.size() < m_library.count()) m_bitmaps.resize(m_library.count());
    const PictureEntry& entry = m_library.entries()[index];
    if (!entry.is_bitmap()) return; // data that is no bitmap keeps the slot as it is
    m_bitmaps[index] = QImage();
    DecodedBitmap bitmap;
    std::string reason;
    if (!decode_bitmap(entry.data.data(), entry.data.size(), bitmap, reason)) return;
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        const uint32_t* from = &bitmap.pixels[size_t(y) * size_t(bitmap.width)];
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x)
            to[x] = 0xFF000000 | from[x]; // opaque, as the format requires
    }
    m_bitmaps[index] = image;
}

void CLibraryDlg::clear_library() {
    m_library.clear();
    m_bitmaps.clear();
    m_list->clear();
    redraw();
}

QSize CLibraryDlg::client_size() const {
    return dialog_units_to_pixels(dialog_base_units(font()), 0, 0, 320, 197).size();
}

void CLibraryDlg::place_controls() {
    // The list and the label keep their distances from the bottom edge; the
    // preview takes the rest.
    const DialogBaseUnits base = dialog_base_units(font());
    const QRect list = dialog_units_to_pixels(base, 0, 0, 74, 185);
    const QRect label = dialog_units_to_pixels(base, 1, 188, 64, 8);
    const int opened_height = client_size().height();
    const int height = m_client->height();
    m_list->setGeometry(list.x(), list.y(), list.width(),
                        std::max(height - (opened_height - list.height()), 0));
    m_labelControl->setGeometry(label.x(), height - (opened_height - label.y()), label.width(),
                                label.height());
    m_preview->setGeometry(PREVIEW_LEFT, 0, std::max(m_client->width() - PREVIEW_LEFT, 0), height);
    if (m_fit) redraw();
}

const QImage* CLibraryDlg::shown_bitmap() const {
    const int line = selection();
    if (line < 0 || size_t(line) >= m_bitmaps.size() || m_bitmaps[size_t(line)].isNull())
        return nullptr;
    return &m_bitmaps[size_t(line)];
}

double CLibraryDlg::preview_scale() const {
    const QImage* bitmap = shown_bitmap();
    if (!m_fit || !bitmap) return m_zoom;
    // The largest scale at which the whole picture shows; whole pixels when it is
    // enlarged, so that the device's pixels stay square.
    const QSize room = m_preview->maximumViewportSize();
    const double scale =
        std::min(double(room.width()) / bitmap->width(), double(room.height()) / bitmap->height());
    return scale >= 1 ? std::floor(scale) : scale;
}

void CLibraryDlg::draw_preview(QPainter& painter) {
    painter.fillRect(m_previewView->rect(), DARK_GREY);
    const QImage* bitmap = shown_bitmap();
    if (!bitmap) return;
    const PictureEntry& entry = m_library.entries()[size_t(selection())];
    m_label = QStringLiteral("分割：%1 * %2").arg(entry.tile_height).arg(entry.tile_width);
    const QImage shown = m_viewMode == VIEW_GREY ? grey_view(*bitmap) : *bitmap;
    const double scale = preview_scale();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
    painter.drawImage(QRectF(0, 0, shown.width() * scale, shown.height() * scale), shown,
                      QRectF(shown.rect()));
    draw_split_grid(painter, entry, shown.size(), scale);
    m_labelControl->setText(m_label);
}

void CLibraryDlg::draw_split_grid(QPainter& painter, const PictureEntry& entry, QSize size,
                                  double scale) {
    // The frames the conversion cuts: whole tiles only, so the lines end where
    // the last whole frame does.
    if (entry.tile_width <= 0 || entry.tile_height <= 0) return;
    const int columns = size.width() / entry.tile_width;
    const int rows = size.height() / entry.tile_height;
    if (columns == 0 || rows == 0) return;
    // Lines on the picture's own edges would hide its outer pixels.
    const int width = int(size.width() * scale);
    const int height = int(size.height() * scale);
    const int right = std::min(int(columns * entry.tile_width * scale), width) - 1;
    const int bottom = std::min(int(rows * entry.tile_height * scale), height) - 1;
    QList<QLine> lines;
    for (int c = 1; c <= columns; ++c)
        if (const int x = int(c * entry.tile_width * scale); x < width)
            lines << QLine(x, 0, x, bottom);
    for (int r = 1; r <= rows; ++r)
        if (const int y = int(r * entry.tile_height * scale); y < height)
            lines << QLine(0, y, right, y);
    // Light and dark dashes, seen on any picture.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawLines(lines);
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawLines(lines);
}

void CLibraryDlg::add_picture_files(const QStringList& paths) {
    // One Add is one edit, however many pictures it brought.
    m_history.begin(m_library, {});
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        ImportedPicture picture;
        if (import_with_image_reader(path.toStdString(), picture) != ImportResult::imported)
            continue; // unreadable: skipped
        PictureLibrary::AddResult result =
            m_library.add_picture(picture.name, std::move(picture.data));
        if (result == PictureLibrary::AddResult::full) break;
        if (result != PictureLibrary::AddResult::added) continue;
        const size_t index = m_library.count() - 1;
        make_picture_bitmap(index);
        m_list->addItem(QString::fromStdString(m_library.list_line(index)));
        select_line(m_list->count() - 1);
        redraw();
    }
    m_history.end(m_library);
    update_state();
}

void CLibraryDlg::add_pictures() {
    add_picture_files(m_fileDialog(this, {FileDialogRequest::open_many, QStringLiteral("bmp"),
                                          QString::fromUtf8(PICTURE_FILTER)}));
}

void CLibraryDlg::delete_picture() {
    const int line = selection();
    if (line < 0) return;
    const size_t k = size_t(line);
    m_history.begin(m_library, {k, m_library.count() - 1});
    m_library.delete_picture(k);
    m_history.end(m_library);
    if (k < m_bitmaps.size()) {
        if (k + 1 < m_bitmaps.size()) m_bitmaps[k] = std::move(m_bitmaps.back());
        m_bitmaps.pop_back();
    }
    refill_list();
    select_line(line);
    redraw();
    update_state();
}

void CLibraryDlg::replace_picture() {
    const int line = selection();
    if (line < 0) return;
    QStringList chosen = m_fileDialog(this, {FileDialogRequest::open_one, QStringLiteral("bmp"),
                                             QString::fromUtf8(PICTURE_FILTER)});
    if (chosen.isEmpty()) return;
    ImportedPicture picture;
    if (import_with_image_reader(chosen.first().toStdString(), picture) != ImportResult::imported)
        return;
    m_history.begin(m_library, {size_t(line)});
    const PictureLibrary::AddResult result =
        m_library.replace_picture(size_t(line), picture.name, std::move(picture.data));
    m_history.end(m_library);
    if (result != PictureLibrary::AddResult::added) return;
    m_bitmaps[size_t(line)] = QImage();
    make_picture_bitmap(size_t(line));
    refill_list();
    select_line(line);
    redraw();
    update_state();
}

void CLibraryDlg::split_picture() {
    const int line = selection();
    if (line < 0) return;
    const PictureEntry& entry = m_library.entries()[size_t(line)];
    CSplitDlg split(entry.tile_width, entry.tile_height, this);
    if (split.exec() == QDialog::Accepted) {
        m_history.begin(m_library, {size_t(line)});
        m_library.set_tile_size(size_t(line), split.tile_height(), split.tile_width());
        m_history.end(m_library);
    }
    redraw();
    update_state();
}

void CLibraryDlg::undo() {
    show_edit(m_history.undo(m_library));
}

void CLibraryDlg::redo() {
    show_edit(m_history.redo(m_library));
}

void CLibraryDlg::show_edit(const LibraryEdit* edit) {
    if (!edit) return;
    m_bitmaps.resize(m_library.count());
    int line = -1;
    for (const LibraryEdit::Slot& slot : edit->changed) {
        if (slot.index >= m_library.count()) continue;
        m_bitmaps[slot.index] = QImage();
        make_picture_bitmap(slot.index);
        if (line < 0 || int(slot.index) < line) line = int(slot.index);
    }
    refill_list();
    // The picture the edit touched, or the last one when it is gone.
    select_line(line >= 0 ? line : m_list->count() - 1);
    redraw();
    update_state();
}

void CLibraryDlg::export_picture() {
    const int line = selection();
    if (line < 0) return;
    // The save dialog starts on the picture's name beside the library and asks
    // before it replaces a file; the library itself is refused by the export.
    QString initial = QString::fromStdString(m_library.export_path(size_t(line)));
    if (initial.isEmpty() && !m_library.path().empty())
        initial = QFileInfo(QString::fromStdString(m_library.path())).absolutePath() + '/';
    const QStringList chosen = m_fileDialog(this, {FileDialogRequest::save, QStringLiteral("bmp"),
                                                   QString::fromUtf8(BITMAP_FILTER), initial});
    if (chosen.isEmpty()) return;
    m_library.export_picture(size_t(line), path_of(chosen.first()));
}

void CLibraryDlg::open_library() {
    if (!ask_to_save()) return;
    QStringList chosen = m_fileDialog(this, {FileDialogRequest::open_one, QStringLiteral("rlb"),
                                             QString::fromUtf8(LIBRARY_FILTER)});
    if (chosen.isEmpty()) return;
    open_library_file(chosen.first());
}

PictureLibrary::OpenResult CLibraryDlg::open_library_file(const QString& path) {
    // The library is read aside and takes the place of the one being edited only
    // when it was read whole: a cancelled or failed Open leaves that one, and its
    // path, as they were, so that a later Save cannot write an empty library over it.
    PictureLibrary opened;
    const PictureLibrary::OpenResult result = opened.open(path_of(path));
    if (result != PictureLibrary::OpenResult::opened) return result;
    clear_library();
    m_library = std::move(opened);
    m_history.clear();
    m_bitmaps.assign(m_library.count(), QImage());
    for (size_t i = 0; i < m_library.count(); ++i)
        make_picture_bitmap(i);
    refill_list();
    select_line(0);
    redraw();
    update_state();
    return result;
}

void CLibraryDlg::start_library_at(const QString& path) {
    clear_library();
    m_history.clear();
    m_library.set_path(path_of(path));
    update_state();
}

bool CLibraryDlg::save_library() {
    if (m_library.path().empty()) return save_library_as();
    if (!m_library.save()) return false;
    m_history.mark_saved();
    update_state();
    return true;
}

bool CLibraryDlg::save_library_as() {
    QStringList chosen = m_fileDialog(
        this, {FileDialogRequest::save, QStringLiteral("rlb"), QString::fromUtf8(LIBRARY_FILTER)});
    if (chosen.isEmpty()) return false;
    m_library.set_path(path_of(chosen.first()));
    update_state();
    return save_library();
}

bool CLibraryDlg::ask_to_save() {
    if (!m_history.modified()) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("QUILLO Tesseler"),
                    QStringLiteral("资源库已修改，是否保存？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return save_library();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void CLibraryDlg::done(int result) {
    if (!ask_to_save()) return;
    QDialog::done(result);
}

void CLibraryDlg::update_state() {
    // "lib.rlb* - QUILLO Tesseler"; a library never saved shows the caption alone
    // until it is edited.
    QString title = QStringLiteral("QUILLO Tesseler");
    const QString name = QFileInfo(QString::fromStdString(m_library.path())).fileName();
    const QString mark = m_history.modified() ? QStringLiteral("*") : QString();
    if (!name.isEmpty())
        title = name + mark + QStringLiteral(" - ") + title;
    else if (!mark.isEmpty())
        title = QStringLiteral("未命名") + mark + QStringLiteral(" - ") + title;
    setWindowTitle(title);
    if (QAction* action = menu_action(ID_EDIT_UNDO)) action->setEnabled(m_history.can_undo());
    if (QAction* action = menu_action(ID_EDIT_REDO)) action->setEnabled(m_history.can_redo());
}

void CLibraryDlg::convert(int menu_id) {
    for (const DeviceModel& model : device_models()) {
        if (model.menu_id != menu_id) continue;
        QStringList chosen = m_fileDialog(this, {FileDialogRequest::save, QStringLiteral("lib"),
                                                 QString::fromUtf8(TARGET_FILTER)});
        if (chosen.isEmpty()) return;
        convert_for_model(model, path_of(chosen.first()), m_library.path());
        return;
    }
}

void CLibraryDlg::set_view(int mode) {
    m_viewMode = mode;
    redraw();
}

void CLibraryDlg::zoom(int step) {
    // From the fitted size the zoom goes on in whole steps.
    if (m_fit) {
        m_zoom = std::clamp(int(preview_scale()), 1, MAX_ZOOM);
        m_fit = false;
        menu_action(ID_VIEW_FIT)->setChecked(false);
    }
    m_zoom = std::clamp(m_zoom + step, 1, MAX_ZOOM);
    redraw();
}

void CLibraryDlg::fit_to_window() {
    m_fit = !m_fit;
    menu_action(ID_VIEW_FIT)->setChecked(m_fit);
    redraw();
}

void CLibraryDlg::show_about() {
    CAboutBox about(QStringLiteral("关于 Tessel"),
                    QStringLiteral("Tessel %1 版").arg(QString::fromUtf8(suite_version())),
                    draw_tessel_icon(32), this);
    about.exec();
}

bool CLibraryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == m_list) redraw();
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // A key the focus widget ignores travels on to its parents; it acts once, where
    // it arrives first.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != this) first = this;
    if (widget != first) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys held with Alt belong to the menu; Shift and Ctrl make no difference.
    if (key->modifiers() & Qt::AltModifier) return false;
    for (const MenuItem& item : g_menuItems)
        if (item.key != 0 && item.key == key->key()) {
            item.command(*this);
            break;
        }
    return false; // the key then takes its normal way
}

void CLibraryDlg::keyPressEvent(QKeyEvent* event) {
    // Enter ends the dialog as Esc does, without asking.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLibraryDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setFont(font());
    menu.addAction(QStringLiteral("关于 Tessel(&A)..."), this, [this] { show_about(); });
    menu.exec(event->globalPos());
}

void CLibraryDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CLibraryDlg::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    add_picture_files(paths);
}
