// CLibraryDlg, Tessel's window: the pictures of one resource library in a list,
// the selected one previewed in true colour or four grey levels, the editing
// commands, saving and opening, and the conversion for the device models. A
// thin shell over PictureLibrary and the conversion of the core.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <vector>

#include "gui/file_dialogs.h"
#include "tessel/library_history.h"
#include "tessel/picture_library.h"

class QLabel;
class QListWidget;
class QMenuBar;
class QAction;
class QScrollArea;

// Control ids.
constexpr int IDC_PICTURE_LIST = 1000;
constexpr int IDC_SPLIT_LABEL = 1004;

// Menu 129.
constexpr int ID_FILE_OPEN = 32771;
constexpr int ID_FILE_SAVE = 32772;
constexpr int ID_FILE_SAVE_AS = 32773;
constexpr int ID_FILE_EXIT = 32774;
constexpr int ID_PICTURE_ADD = 32775;
constexpr int ID_PICTURE_DELETE = 32776;
constexpr int ID_CONVERT_T510 = 32777;
constexpr int ID_CONVERT_T520 = 32778;
constexpr int ID_ABOUT = 32780;
constexpr int ID_PICTURE_REPLACE = 32781;
constexpr int ID_PICTURE_SPLIT = 32782;
constexpr int ID_PICTURE_EXPORT = 32783;
constexpr int ID_CONVERT_T530 = 32784;
constexpr int ID_VIEW_GREY = 32785;
constexpr int ID_VIEW_COLOUR = 32786;
// Beyond the classic menu: the preview's zoom.
constexpr int ID_VIEW_ZOOM_IN = 32787;
constexpr int ID_VIEW_ZOOM_OUT = 32788;
// Undo and redo of add, delete, replace and split.
constexpr int ID_EDIT_UNDO = 32789;
constexpr int ID_EDIT_REDO = 32790;
// The preview scaled to the room it has.
constexpr int ID_VIEW_FIT = 32791;

// The preview starts at this pixel column of the client area.
constexpr int PREVIEW_LEFT = 112;
constexpr int VIEW_COLOUR = 32;
constexpr int VIEW_GREY = 2;
constexpr int MAX_ZOOM = 8;

class CLibraryDlg : public QDialog {
public:
    explicit CLibraryDlg(QWidget* parent = nullptr);

    void set_file_dialog(FileDialogFunction function) { m_fileDialog = std::move(function); }
    // Opens the library at path as Open does after its file dialog; the library
    // being edited stays when the file cannot be read whole.
    PictureLibrary::OpenResult open_library_file(const QString& path);
    // A library that does not exist yet: empty, to be saved at path.
    void start_library_at(const QString& path);

    // The commands.
    void open_library();
    // False when nothing was written (cancelled or failed).
    bool save_library();
    bool save_library_as();
    void add_pictures();
    void delete_picture();
    void replace_picture();
    void split_picture();
    void export_picture();
    void convert(int menu_id);
    void set_view(int mode);
    void zoom(int step);
    // Fit to window on and off; zooming ends it.
    void fit_to_window();
    void show_about();
    void undo();
    void redo();
    // Unsaved edits; the title bar shows them with "*".
    bool modified() const { return m_history.modified(); }
    // Exit, Esc, Enter and the close box end here; with unsaved edits the user
    // is asked first and may keep the dialog open.
    void done(int result) override;

    // For tests and the command handlers.
    QWidget* control(int id) const;
    QAction* menu_action(int id) const;
    QMenuBar* menu_bar() const { return m_menuBar; }
    QWidget* client() const { return m_client; }
    const PictureLibrary& library() const { return m_library; }
    int view_mode() const { return m_viewMode; }
    int zoom_factor() const { return m_zoom; }
    bool fits_window() const { return m_fit; }
    QScrollArea* preview() const { return m_preview; }

    // Paints the preview: the selected picture at its zoom on the dark-grey
    // ground, with the frames of its split.
    void draw_preview(QPainter& painter);
    // The client area's size as the dialog opens, and its controls' places in it.
    QSize client_size() const;
    void place_controls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void create_menu();
    void add_picture_files(const QStringList& paths);
    void make_picture_bitmap(size_t index);
    void refill_list();
    void select_line(int line);
    int selection() const;
    void clear_library();
    void redraw();
    const QImage* shown_bitmap() const;
    double preview_scale() const;
    static void draw_split_grid(QPainter& painter, const PictureEntry& entry, QSize size,
                                double scale);
    // "资源库已修改，是否保存？": false when the user keeps the library open
    // (cancelled, or the save did not happen).
    bool ask_to_save();
    // After an edit, undo or redo: the title and the undo items.
    void update_state();
    void show_edit(const LibraryEdit* edit);

    PictureLibrary m_library;
    LibraryHistory m_history;
    std::vector<QImage> m_bitmaps; // slot i shows entry i; null without a picture
    QString m_label = QStringLiteral("分割：");
    int m_viewMode = VIEW_COLOUR;
    int m_zoom = 1;
    bool m_fit = false;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_labelControl = nullptr;
    QScrollArea* m_preview = nullptr;
    QWidget* m_previewView = nullptr;
    FileDialogFunction m_fileDialog = run_file_dialog;
};
