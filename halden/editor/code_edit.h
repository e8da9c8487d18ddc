// CCodeEdit, the editor's text: a plain-text edit with line numbers, the
// current line and the block words that belong with the one under the cursor
// highlighted, problems marked on their lines (the compile error and a
// run-time error in red, --check warnings underlined; the message and the
// detail are the line's tooltip), auto-indent and completion.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <vector>

#include "halden/editing/block_words.h"
#include "halden/editing/editor_diagnostics.h"

class QCompleter;
class QStandardItemModel;
class QuilloHighlighter;

class CCodeEdit : public QPlainTextEdit {
public:
    explicit CCodeEdit(QWidget* parent = nullptr);

    // The marks of the last diagnostics; they replace those before.
    void set_problems(std::vector<EditorProblem> problems);
    const std::vector<EditorProblem>& problems() const { return m_problems; }
    // The line (from 1) of the last run's run-time error; it follows edits and
    // stays until cleared.
    void set_run_error(int line, const QString& text);
    void clear_run_error();
    // The run-time error's line now (0 without one) and its text.
    int run_error_line() const;
    QString run_error_text() const { return m_runErrorText; }
    // What a line's tooltip says: the messages (and details) marked on it.
    QString problem_tip(int line) const;
    // The block words shown now, as (line, UTF-16 column, length).
    struct Range {
        int line;
        int column;
        int length;
    };
    const std::vector<Range>& shown_block_words() const { return m_blockWords; }

    // The program's own names and procedures for completion, "NAME" or
    // "SHOW(N)" (the part before '(' is inserted).
    void set_program_names(const QStringList& names);
    // Shows the completions for the word before the cursor.
    void complete();
    QCompleter* completer() const { return m_completer; }

    // The word under the cursor (a Quillo name, its '$' included), or empty.
    QString word_at_cursor() const;
    void go_to_line(int line); // from 1

    int line_number_width() const;
    void paint_line_numbers(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void update_marks();
    void update_block_words();
    void insert_completion(const QString& completion);
    QString word_before_cursor() const;

    QWidget* m_lineNumbers;
    QuilloHighlighter* m_highlighter;
    QCompleter* m_completer;
    QStandardItemModel* m_words;
    int m_fixedWordRows = 0; // statements and built-ins come first in m_words
    std::vector<EditorProblem> m_problems;
    QTextCursor m_runError; // at the start of the line, following edits
    QString m_runErrorText;
    std::vector<BlockGroup> m_groups;
    int m_groupsRevision = -1;
    std::vector<Range> m_blockWords;
};
