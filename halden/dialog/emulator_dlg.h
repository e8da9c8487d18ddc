// CEmulatorDlg, halden's one window: choose a Quillo source and a destination,
// compile, run the intermediate code on the emulated screen and stop it again.
// The interpreter runs on its own thread; the dialog meets it only through the
// hand-over (run state, keys, program timer, notifications).
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "halden/device/emu_screen.h"
#include "gui/qt_key_map.h"
#include "platform/show_message.h"

class QLineEdit;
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
// A Windows filter string as Qt name filters: "Basic dest Files (*.bsc)|*.bsc|"
// gives "Basic dest Files (*.bsc)"; "*.*" stands for every file.
QStringList qt_name_filters(const QString& windows_filter);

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
    bool run_pending() const { return m_runPending; }

    // Handlers of the buttons.
    void on_choose_source();
    void on_choose_dest();
    void on_compile();
    void on_run_stop();
    // The run notification: NOTIFY_RUN_ENDED or NOTIFY_MESSAGE.
    void on_notify(int what);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Paint(int x, int y, const ScreenBitmapInfo& info, const uint8_t* pixels);
    void create_controls();
    // save: controls into the member strings; otherwise members into controls.
    void update_data(bool save);
    void update_controls();
    void choose_file(const char* key, const char* extension, const char* filter, QString& path);
    void show_about();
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

    QImage m_frame; // the last picture Show handed over
    QPoint m_framePlace;
    int m_timers[2] = {0, 0};
    CapsLockTracker m_capsLock;
    FileChooser m_chooseFile = choose_with_file_dialog;
    MessageSink m_previousMessageSink;
    bool m_runPending = false;
    bool m_shutDown = false;
};
