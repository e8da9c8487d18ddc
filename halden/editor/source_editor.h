// CSourceEditor, halden's editor window: one Quillo source with its outline
// beside it and its problems below. Diagnostics follow the typing after a
// short pause, computed on a worker thread. Compile and run are the emulator
// dialog's: F5 saves and hands the source to the run handler the dialog sets.
// Text is never lost: closing with unsaved changes asks, a recovery copy is
// written every few seconds (halden/editing/recovery_copy.h) and offered
// after a crash, and a file another program changed is noticed.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "gui/file_dialogs.h"
#include "halden/editing/editor_diagnostics.h"
#include "halden/editing/source_file_text.h"
#include "halden/editing/source_outline.h"

class CCodeEdit;
class CFindReplaceDlg;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QTimer;

// What to do when the program of a saved source is to be compiled if needed
// and run.
using RunHandler = std::function<void(const QString& source_path)>;
// How the editor works out its diagnostics (a test may count or hold them).
using Diagnoser = std::function<EditorDiagnostics(std::string_view bytes)>;

class CSourceEditor : public QMainWindow {
public:
    explicit CSourceEditor(QWidget* parent = nullptr);
    ~CSourceEditor() override;

    // Opens a source; false (with a message box) when it cannot be read as text.
    // A recovery copy of it left by a crash is offered first.
    bool open_file(const QString& path);
    // A window without a file offers the copies of such windows left by a crash.
    void offer_untitled_recovery();
    // Saves to the file it came from, asking for a name when there is none.
    bool save();
    bool save_as();
    // Asks about unsaved changes (保存 / 不保存 / 取消); true when the window may close.
    bool may_close();

    QString file_path() const { return m_path; }
    CCodeEdit* edit() const { return m_edit; }
    QListWidget* problem_list() const { return m_problems; }
    QListWidget* outline_list() const { return m_outline; }
    bool is_modified() const;
    const SourceFormat& format() const { return m_format; }

    void set_run_handler(RunHandler handler) { m_run = std::move(handler); }
    void set_file_dialog(FileDialogFunction chooser) { m_fileDialog = std::move(chooser); }
    void set_diagnoser(Diagnoser diagnoser) { m_diagnoser = std::move(diagnoser); }
    // F5: saves, then hands the source to the run handler.
    void save_and_run();
    // A run of this source ended with a run-time error on the line (from 1).
    void show_run_error(int line, const QString& text);

    // While the gate says no, diagnostics wait (they try again after the pause):
    // the dialog closes it while a program runs, whose messages share the
    // compiler's message route.
    void set_diagnostics_gate(std::function<bool()> gate) { m_gate = std::move(gate); }
    // Waits for diagnostics under way to end their compile.
    void finish_diagnostics();
    // Starts the diagnostics now rather than after the pause.
    void diagnose_now();
    // The number of finished diagnostics shown so far (tests wait on it).
    int diagnostics_shown() const { return m_diagnosticsShown; }
    // Writes the recovery copy now when the text changed since the last one.
    void write_recovery_now();
    std::string recovery_folder_used() const { return m_recoveryFolder; }
    // Looks at the file on disk, asking when another program changed it.
    void check_file_on_disk();
    // F12 and F1 on the word under the cursor.
    void go_to_definition();
    void show_word_help();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create_menus();
    void start_diagnostics();
    void show_diagnostics(int generation, const EditorDiagnostics& diagnostics,
                          const SourceOutline& outline);
    void update_problem_list();
    void update_title();
    void update_position();
    void remember_disk_state();
    void go_to_line_asked();
    void load_text(const QString& text, bool modified);
    void forget_recovery_copy();
    // The text in the file's format; a character without a GB2312 form fills problem.
    bool encoded_text(std::string& bytes, EncodeProblem& problem) const;

    CCodeEdit* m_edit;
    QListWidget* m_problems;
    QListWidget* m_outline;
    QLabel* m_position;
    QLabel* m_encoding;
    CFindReplaceDlg* m_find = nullptr;
    QTimer* m_diagnosticsTimer;
    QTimer* m_recoveryTimer;
    QFileSystemWatcher* m_watcher;

    QString m_path;
    SourceFormat m_format;
    std::vector<EditorProblem> m_lastProblems;
    SourceOutline m_lastOutline;
    RunHandler m_run;
    FileDialogFunction m_fileDialog = run_file_dialog;
    Diagnoser m_diagnoser = diagnose_for_editor;
    std::function<bool()> m_gate;

    // One diagnostics run at a time; the window waits for it when it goes.
    std::thread m_worker;
    int m_generation = 0;
    int m_diagnosticsShown = 0;
    bool m_diagnosing = false;
    bool m_diagnosePending = false;

    std::string m_recoveryFolder;
    int m_recoveryRevision = -1; // the document revision the copy holds
    bool m_recoveryWritten = false;
    // What the file on disk was when read or saved: changed by another program
    // when it is no longer.
    qint64 m_diskSize = -1;
    qint64 m_diskTime = 0;
    QByteArray m_diskHash;
    bool m_askingAboutDisk = false;
};
