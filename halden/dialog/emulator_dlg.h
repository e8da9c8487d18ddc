// CEmulatorDlg, halden's one window: choose a Quillo source and a destination,
// compile, run the intermediate code on the emulated screen and stop it again.
// The interpreter runs on its own thread; the dialog meets it only through the
// hand-over (run state, keys, program timer, notifications).
#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "gui/qt_key_map.h"
#include "halden/device/emu_screen.h"
#include "halden/dialog/held_modifiers.h"
#include "platform/show_message.h"

class CSourceEditor;
class QAction;
class QMimeData;
class QLineEdit;
class QMenu;
class QPushButton;

// Control ids of the dialog.
constexpr int IDC_RUN = 1008;
constexpr int IDC_CHOOSE_SOURCE = 1000;
constexpr int IDC_CHOOSE_DEST = 1001;
constexpr int IDC_COMPILE = 1002;
constexpr int IDC_SOURCE_PATH = 1004;
constexpr int IDC_DEST_PATH = 1005;
constexpr int IDC_MESSAGE = 1006;

// Where the emulated screen is copied in the client area.
constexpr int SCREEN_LEFT = 70;
constexpr int SCREEN_TOP = 30;
// The screen is shown 1 to 4 device pixels to a square of that many pixels.
constexpr int MIN_ZOOM = 1;
constexpr int MAX_ZOOM = 4;
// Sources the context menu offers again, newest first.
constexpr int MAX_RECENT_SOURCES = 8;

// The message line's text colours: a compile error must not look like success.
const QColor MESSAGE_ERROR_COLOUR(0xB0, 0x00, 0x00);

// Which PC keys stand for the device's keys, for the screen's tooltip and the
// key map of the context menu.
extern const char* const KEY_LEGEND;

// What a file dialog is asked for. filter is written the Windows way:
// "description|patterns|description|patterns|", patterns separated by ';'.
struct FileChoice {
    QString initial; // initial file name, possibly empty
    QString default_extension;
    QString filter;
};
// Gives the chosen full path, or nothing when the user cancels.
using FileChooser = std::function<std::optional<QString>(QWidget* parent, const FileChoice&)>;

// The file-open dialog of the desktop: a name that does not exist yet may be typed.
std::optional<QString> choose_with_file_dialog(QWidget* parent, const FileChoice& choice);

// The destination a source file compiles to when none is given: the source with
// the extension ".bsc".
QString default_destination(const QString& source);

class CEmulatorDlg : public QDialog {
public:
    // Font files are read from font_directory, or from beside the executable when
    // it is empty.
    explicit CEmulatorDlg(const QString& font_directory = {}, QWidget* parent = nullptr);
    ~CEmulatorDlg() override;

    // Fills the two path fields, as the command line asks.
    void set_paths(const QString& source, const QString& destination);
    void set_file_chooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The control with a given id, or null.
    QWidget* control(int id) const;
    // True from Run until the interpreter thread reports the end of the run.
    bool run_pending() const;
    void arm_strict_checks();

    // Handlers of the buttons.
    void on_choose_source();
    void on_choose_dest();
    void on_compile();
    void on_run_stop();
    // F5: compiles when the destination is missing, older than the source or not
    // made from this source as it is now, then runs unless the compile failed.
    void on_compile_and_run();
    // A source chosen by the file chooser, a drop or the recent list: fills an
    // empty destination or one named after the previous source, and is
    // remembered as the last and a recent source.
    void choose_source(const QString& path);
    void choose_dest(const QString& path);
    // The run notification: NOTIFY_RUN_ENDED or NOTIFY_MESSAGE.
    void on_notify(int what);

    void done(int result) override;

    int zoom() const { return m_zoom; }
    // Clamped to MIN_ZOOM..MAX_ZOOM; remembered in the profile.
    void set_zoom(int zoom);
    // The remembered recent sources, newest first.
    static QStringList recent_sources();
    // True when the message line shows a compile error.
    bool message_is_error() const { return m_messageIsError; }
    // The context menu, its actions carrying the dialog's shortcuts.
    QMenu* create_context_menu();
    // Ctrl+E: the editor window beside the dialog, on the source given or else
    // the one in the source field. Its F5 chooses what it saved as the source
    // and compiles (when needed) and runs it here; a run-time error of its
    // source marks the editor's line. One editor at a time.
    CSourceEditor* open_editor(const QString& source = {});
    CSourceEditor* editor() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Paint(int x, int y, const ScreenBitmapInfo& info, const uint8_t* pixels);
    void create_controls();
    void create_actions();
    // Places the controls and sizes the dialog around the screen at m_zoom.
    void lay_out();
    QRect screen_rect() const;
    void show_message_look();
    // A file dropped anywhere on the dialog: its path when it may be taken.
    QString dropped_path(const QMimeData* mime) const;
    void take_dropped(const QString& path);
    void remember_recent_source(const QString& path);
    void show_key_map();
    // Queues the keys for the running program and wakes it.
    void give_to_program(const std::vector<uint32_t>& codes);
    // save: controls into the member strings; otherwise members into controls.
    void update_data(bool save);
    void update_controls();
    // The file dialog for a source or a destination; nothing when cancelled.
    std::optional<QString> choose_file(const char* key, const char* extension, const char* filter);
    void show_about();
    // F1: the language reference on the page of the word the message line shows
    // under the pointer or the cursor, or of the first word it names.
    void show_reference();
    QString reference_word_for_f1() const;
    // Ends a run still going on, releases the fonts and gives back what the
    // dialog installed; runs once, when the dialog closes or is destroyed.
    void shut_down();

    EmuScreen m_screen;
    QString m_fontDirectory;
    QString m_message;
    QString m_sourcePath;
    QString m_destPath;
    QPushButton* m_runButton = nullptr;
    QPushButton* m_sourceButton = nullptr;
    QPushButton* m_destButton = nullptr;
    QPushButton* m_compileButton = nullptr;
    QLineEdit* m_sourceEdit = nullptr;
    QLineEdit* m_destEdit = nullptr;
    QLineEdit* m_messageEdit = nullptr;

    // The controls' places at 1x, in pixels.
    QList<QPair<QWidget*, QRect>> m_places;
    QSize m_baseSize;
    QAction* m_compileRunAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_compileAction = nullptr;
    QAction* m_chooseSourceAction = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_referenceAction = nullptr;
    QAction* m_editAction = nullptr;
    QPointer<CSourceEditor> m_editor;

    QImage m_frame; // the last picture Show handed over
    QPoint m_framePlace;
    int m_zoom = MIN_ZOOM;
    int m_timers[2] = {0, 0};
    CapsLockTracker m_capsLock;
    HeldModifiers m_heldModifiers;
    FileChooser m_chooseFile = choose_with_file_dialog;
    MessageSink m_previousMessageSink;
    bool m_runPending = false;
    bool m_strict = false; // the strict checks of the next run (right-click menu)
    bool m_compiling = false;
    bool m_compileSucceeded = false;
    bool m_messageIsError = false;
    bool m_shutDown = false;
};
