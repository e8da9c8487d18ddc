// CFindReplaceDlg, the editor's find and replace box: it stays open beside the
// text; finding wraps round at the end, replacing all is one undo step.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CFindReplaceDlg : public QDialog {
public:
    CFindReplaceDlg(QPlainTextEdit* edit, QWidget* parent);

    // Shows the box with the selection (or the last text) to find; with_replace
    // puts the focus on the replacement.
    void start(bool with_replace);
    // False when the text is nowhere.
    bool find_next(bool backwards = false);
    bool replace_one();
    int replace_all();

    QLineEdit* find_field() const { return m_find; }
    QLineEdit* replace_field() const { return m_replace; }

private:
    QPlainTextEdit* m_edit;
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_matchCase;
    QLabel* m_status;
};
