// CBuildDlg, Ventra's one window: a source file, a resource library, a target
// name, a model and the optimise option, a build button and the build log. The
// build itself is BuildPipeline's; the dialog is its view.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ventra/build_pipeline.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Control ids of the dialog.
constexpr int IDC_MODEL = 1000;
constexpr int IDC_OPTIMISE = 1001;
constexpr int IDC_SOURCE_PATH = 1003;
constexpr int IDC_CHOOSE_SOURCE = 1004;
constexpr int IDC_TARGET = 1005;
constexpr int IDC_BUILD = 1006;
constexpr int IDC_LIBRARY_PATH = 1007;
constexpr int IDC_CHOOSE_LIBRARY = 1008;
constexpr int IDC_MESSAGE = 1009;

// The dialog's size in dialog units.
constexpr int DIALOG_WIDTH = 205;
constexpr int DIALOG_HEIGHT = 117;

// The file filters, written the Windows way.
inline constexpr char SOURCE_FILTER[] = "ZQ程序(bas,txt)|*.bas;*.txt|所有文件|*.*|";
inline constexpr char LIBRARY_FILTER[] = "(*.rlb)|*.rlb|";

// Asks for an existing file, starting in the current directory, with a filter
// written the Windows way; gives the chosen full path, or nothing on Cancel.
using FileChooser = std::function<std::optional<QString>(QWidget* parent, const QString& filter)>;
std::optional<QString> choose_with_file_dialog(QWidget* parent, const QString& filter);

class CBuildDlg : public QDialog, private BuildView {
public:
    // program_directory holds the tools, runsim.sh and sim/; empty for the
    // directory of the executable.
    explicit CBuildDlg(const QString& program_directory = {}, QWidget* parent = nullptr);

    void set_source(const QString& path);
    void set_file_chooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    BuildPipeline& pipeline() { return m_pipeline; }

    // The control with a given id, or null.
    QWidget* control(int id) const;

    // Handlers.
    void on_build();
    void on_choose_source();
    void on_choose_library();
    void on_model_or_target_changed();
    void show_about();

    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void create_controls();
    // The window opens at the dialog's size and may grow: the path fields widen,
    // the message area takes the rest, the build button stays under it.
    void resizeEvent(QResizeEvent* event) override;
    enum Anchor { grow_width = 1, grow_height = 2, move_right = 4, move_down = 8 };
    struct Anchored {
        QWidget* widget;
        QRect placed; // at the dialog's own size
        int anchor;
    };
    std::vector<Anchored> m_anchored;
    QSize m_placedSize;
    // BuildView.
    void read_controls(BuildFields& fields) override;
    void show_fields(const BuildFields& fields) override;
    void show_message(const std::string& text) override;
    void set_build_button_text(const std::string& text) override;
    void waiting() override;

    BuildPipeline m_pipeline;
    FileChooser m_chooseFile = choose_with_file_dialog;
    bool m_building = false;

    QComboBox* m_model = nullptr;
    QCheckBox* m_optimise = nullptr;
    QLineEdit* m_sourceEdit = nullptr;
    QPushButton* m_sourceButton = nullptr;
    QLineEdit* m_target = nullptr;
    QPushButton* m_buildButton = nullptr;
    QLineEdit* m_libraryEdit = nullptr;
    QPushButton* m_libraryButton = nullptr;
    QPlainTextEdit* m_message = nullptr;
};
