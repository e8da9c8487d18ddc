/*
 * A find and replace box that works on the QPlainTextEdit it is given, through that edit's
 * document and text cursor. The constructor lays out the fields and buttons and wires each button
 * to a member. start fills the find field from a one-line selection and shows the box without
 * blocking the editor. find_next searches from the cursor and, failing that, once more from the
 * far end. replace_one overwrites only a selection that already equals the find text, then moves
 * on. replace_all walks the whole document from position 0 inside one edit block.
 */
#include "halden/editor/find_replace_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

CFindReplaceDlg::CFindReplaceDlg(QPlainTextEdit* edit, QWidget* parent)
    : QDialog(parent), m_edit(edit) {
    setWindowTitle(QStringLiteral("查找和替换"));
    auto* layout = new QGridLayout(this);
    m_find = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    m_matchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
    m_status = new QLabel(this);
    auto* find_label = new QLabel(QStringLiteral("查找(&N):"), this);
    find_label->setBuddy(m_find);
    auto* replace_label = new QLabel(QStringLiteral("替换为(&P):"), this);
    replace_label->setBuddy(m_replace);
    auto* next = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    auto* previous = new QPushButton(QStringLiteral("查找上一个(&B)"), this);
    auto* replace = new QPushButton(QStringLiteral("替换(&R)"), this);
    auto* replace_all = new QPushButton(QStringLiteral("全部替换(&A)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    next->setDefault(true);
    layout->addWidget(find_label, 0, 0);
    layout->addWidget(m_find, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(replace_label, 1, 0);
    layout->addWidget(m_replace, 1, 1);
    layout->addWidget(previous, 1, 2);
    layout->addWidget(m_matchCase, 2, 1);
    layout->addWidget(replace, 2, 2);
    layout->addWidget(m_status, 3, 1);
    layout->addWidget(replace_all, 3, 2);
    layout->addWidget(close, 4, 2);
    connect(next, &QPushButton::clicked, this, [this] { find_next(); });
    connect(previous, &QPushButton::clicked, this, [this] { find_next(true); });
    connect(replace, &QPushButton::clicked, this, [this] { replace_one(); });
    connect(replace_all, &QPushButton::clicked, this, [this] { this->replace_all(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void CFindReplaceDlg::start(bool with_replace) {
    const QString selected = m_edit->textCursor().selectedText();
    // selectedText marks line breaks with U+2029, so a selection over several lines is not taken,
    // because the one-line field could not hold it. Without a usable selection, the field keeps
    // the text from last time.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_find->setText(selected);
    m_status->clear();
    show();
    raise();
    activateWindow();
    // The focus goes to the replacement only when there is already something to find; otherwise
    // the user is put in the find field first.
    QLineEdit* field = with_replace && !m_find->text().isEmpty() ? m_replace : m_find;
    field->setFocus();
    field->selectAll();
}

bool CFindReplaceDlg::find_next(bool backwards) {
    const QString wanted = m_find->text();
    if (wanted.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (m_matchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (backwards) flags |= QTextDocument::FindBackward;
    // QTextDocument::find starts after the cursor's selection when going forward and before it
    // when going backward, so repeated calls step from match to match instead of finding the
    // selected one again.
    QTextCursor found = m_edit->document()->find(wanted, m_edit->textCursor(), flags);
    if (found.isNull()) {
        // Round from the other end.
        QTextCursor from(m_edit->document());
        if (backwards) from.movePosition(QTextCursor::End);
        found = m_edit->document()->find(wanted, from, flags);
    }
    if (found.isNull()) {
        m_status->setText(QStringLiteral("找不到“%1”").arg(wanted));
        return false;
    }
    m_status->clear();
    // The match becomes the edit's selection, which is what replace_one checks on the next call.
    m_edit->setTextCursor(found);
    return true;
}

bool CFindReplaceDlg::replace_one() {
    QTextCursor cursor = m_edit->textCursor();
    const Qt::CaseSensitivity sensitivity =
        m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The selection is compared with the same case rule that find_next uses. So the first click on
    // an unselected match only finds it, and the second click replaces it. The result is
    // find_next's, which is false once no further match exists.
    if (cursor.hasSelection() && cursor.selectedText().compare(m_find->text(), sensitivity) == 0)
        cursor.insertText(m_replace->text());
    return find_next();
}

int CFindReplaceDlg::replace_all() {
    const QString wanted = m_find->text();
    if (wanted.isEmpty()) return 0;
    QTextDocument::FindFlags flags;
    if (m_matchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    // This cursor only brackets the inserts below in one edit block of the document, so a single
    // undo takes back every replacement.
    QTextCursor edit(m_edit->document());
    edit.beginEditBlock();
    int count = 0;
    QTextCursor found = m_edit->document()->find(wanted, 0, flags);
    while (!found.isNull()) {
        found.insertText(m_replace->text());
        ++count;
        // After insertText, found has no selection and sits just after the inserted text, so the
        // search resumes past it. Replacing "a" with "aa" in "aa" therefore gives "aaaa" and a
        // count of 2, rather than looping forever.
        found = m_edit->document()->find(wanted, found, flags);
    }
    edit.endEditBlock();
    // The count is shown even when it is 0, so the user can tell that nothing matched.
    m_status->setText(QStringLiteral("替换了 %1 处").arg(count));
    return count;
}
