/*
 * Source editor widget built on QPlainTextEdit. A child widget on the left margin paints line
 * numbers with a dot for problems. update_marks draws, in one list of extra selections, the
 * current line, problems, the run error and the block words that match the one under the cursor.
 * Problems, the run error position and the cached block groups are kept as members, and every
 * setter ends in update_marks because setExtraSelections replaces the whole list. Completion draws
 * on the language's words plus the program's names, and Enter indents the new line by block
 * structure.
 */
#include "halden/editor/code_edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QToolTip>

#include "halden/editing/quillo_words.h"
#include "halden/editor/quillo_highlighter.h"

namespace {
const QColor CURRENT_LINE(0xF0, 0xF4, 0xFF);
const QColor BLOCK_WORD(0xC8, 0xE6, 0xC8);
const QColor ERROR_LINE(0xFF, 0xDC, 0xDC);
const QColor ERROR_MARK(0xD0, 0x00, 0x00);
const QColor WARNING_MARK(0xE0, 0x90, 0x00);
const QColor NUMBER_AREA(0xF0, 0xF0, 0xF0);
const QColor NUMBER_TEXT(0x80, 0x80, 0x80);
constexpr int INDENT = 2;
// Typing "PRI" opens the popup after the I; "PR" does not.
constexpr int AUTO_COMPLETE_AFTER = 3; // letters typed before completions show by themselves

class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CCodeEdit* edit) : QWidget(edit), m_edit(edit) {}
    // Only the width matters; the height follows the geometry set in resizeEvent.
    QSize sizeHint() const override { return {m_edit->line_number_width(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_edit->paint_line_numbers(event); }

private:
    CCodeEdit* m_edit;
};

bool is_word_char(QChar c) {
    // Only ASCII letters and digits count, so a Chinese character ends a word.
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == '_' || c == '.' || c == '$';
}

QString leading_blanks(const QString& line) {
    int n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return line.left(n);
}
} // namespace

CCodeEdit::CCodeEdit(QWidget* parent) : QPlainTextEdit(parent) {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(11);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(fontMetrics().horizontalAdvance(' ') * 4);
    m_lineNumbers = new LineNumberArea(this);
    m_highlighter = new QuilloHighlighter(document());

    m_words = new QStandardItemModel(this);
    for (const QuilloWord& word : quillo_words()) {
        // Operator words such as MOD are never offered.
        if (word.kind == WordKind::operator_word) continue;
        auto* item = new QStandardItem(
            QString::fromStdString(word.kind == WordKind::builtin ? word.syntax : word.word));
        item->setData(QString::fromStdString(word.word), Qt::EditRole);
        item->setData(QString::fromStdString(word.syntax), Qt::DisplayRole);
        m_words->appendRow(item);
    }
    // Rows up to here are the language's own; set_program_names replaces only the rows after them.
    m_fixedWordRows = m_words->rowCount();
    m_completer = new QCompleter(m_words, this);
    m_completer->setWidget(this);
    m_completer->setCompletionRole(Qt::EditRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& completion) { insert_completion(completion); });

    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(line_number_width(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // dy is the scroll distance, so the numbers move with the text; otherwise only the
        // repainted band is redrawn.
        if (dy)
            m_lineNumbers->scroll(0, dy);
        else
            m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Must run before update_marks, which paints the m_blockWords it fills.
        update_block_words();
        update_marks();
    });
    setViewportMargins(line_number_width(), 0, 0, 0);
    update_marks();
}

int CCodeEdit::line_number_width() const {
    // Example: 1200 lines give 4 digits, so the width is 14 plus four digit widths; fewer than 3
    // digits still reserves 3.
    int digits = QString::number(std::max(1, blockCount())).size();
    // Room for the problem mark in front of the number.
    return 14 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

void CCodeEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    QRect inside = contentsRect();
    // Covers the left viewport margin set from line_number_width.
    m_lineNumbers->setGeometry(inside.left(), inside.top(), line_number_width(), inside.height());
}

void CCodeEdit::paint_line_numbers(QPaintEvent* event) {
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), NUMBER_AREA);
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates; adding contentOffset gives the y position on
    // screen.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int height = fontMetrics().height();
    const int run_line = run_error_line();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int line = block.blockNumber() + 1;
        if (block.isVisible() && top + height >= event->rect().top()) {
            // The cursor's line number is drawn black, all others grey.
            painter.setPen(line == textCursor().blockNumber() + 1 ? Qt::black : NUMBER_TEXT);
            painter.drawText(0, top, m_lineNumbers->width() - 4, height, Qt::AlignRight,
                             QString::number(line));
            QColor mark;
            for (const EditorProblem& problem : m_problems)
                if (problem.line == line)
                    mark = problem.kind == ProblemKind::warning && !mark.isValid() ? WARNING_MARK
                                                                                   : ERROR_MARK;
            // The run error always shows red.
            if (line == run_line) mark = ERROR_MARK;
            if (mark.isValid()) {
                painter.setBrush(mark);
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(QRectF(2, top + height / 2.0 - 4, 8, 8));
            }
        }
        top += qRound(blockBoundingRect(block).height());
        block = block.next();
    }
}

void CCodeEdit::set_problems(std::vector<EditorProblem> problems) {
    m_problems = std::move(problems);
    update_marks();
    m_lineNumbers->update();
}

void CCodeEdit::set_run_error(int line, const QString& text) {
    // Lines are 1-based; a line out of range leaves any earlier run error as it was.
    QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    // A QTextCursor moves with edits, so the mark stays on its line when lines are inserted above
    // it.
    m_runError = QTextCursor(block);
    m_runErrorText = text;
    update_marks();
    m_lineNumbers->update();
}

void CCodeEdit::clear_run_error() {
    m_runError = QTextCursor();
    m_runErrorText.clear();
    update_marks();
    m_lineNumbers->update();
}

int CCodeEdit::run_error_line() const {
    // 0 means there is no run error, since lines start from 1.
    return m_runError.isNull() ? 0 : m_runError.blockNumber() + 1;
}

QString CCodeEdit::problem_tip(int line) const {
    QStringList lines;
    for (const EditorProblem& problem : m_problems) {
        if (problem.line != line) continue;
        lines << QString::fromStdString(problem.text);
        // A problem's detail goes on its own line after its text, and the run error's text comes
        // last.
        if (!problem.detail.empty()) lines << QString::fromStdString(problem.detail);
    }
    if (line == run_error_line()) lines << m_runErrorText;
    return lines.join('\n');
}

void CCodeEdit::update_block_words() {
    m_blockWords.clear();
    QTextCursor cursor = textCursor();
    QByteArray utf8;
    std::vector<int> at = utf16_positions(cursor.block().text(), utf8);
    size_t byte = 0;
    // Advances to the first byte whose UTF-16 position is not before the cursor, so byte offsets
    // match those of find_block_groups.
    while (byte < at.size() - 1 && at[byte] < cursor.positionInBlock())
        ++byte;
    // Only a block word under the cursor needs the whole text looked at, so
    // that typing in a long file stays quick.
    const std::vector<std::string_view> one = {
        std::string_view(utf8.constData(), size_t(utf8.size()))};
    // If the line by itself shows no block word at the cursor, the whole text is not grouped. An
    // unmatched word still forms a group of one, so this check misses nothing.
    if (group_at(find_block_groups(one), 0, byte) < 0) return;
    // The groups are rebuilt only when the document revision changed since the last build, so
    // moving the cursor within unchanged text reuses them.
    if (m_groupsRevision != document()->revision()) {
        // The whole text as UTF-8 lines; kept until the text changes.
        const QByteArray text = toPlainText().toUtf8();
        std::vector<std::string_view> lines;
        std::string_view all(text.constData(), size_t(text.size()));
        size_t start = 0;
        for (;;) {
            size_t end = all.find('\n', start);
            // These views point into text, which lives only inside this block; find_block_groups
            // must copy what m_groups keeps.
            lines.push_back(all.substr(start, end == all.npos ? all.npos : end - start));
            if (end == all.npos) break;
            start = end + 1;
        }
        m_groups = find_block_groups(lines);
        m_groupsRevision = document()->revision();
    }
    int found = group_at(m_groups, cursor.blockNumber(), byte);
    if (found < 0) return;
    for (const BlockWord& word : m_groups[size_t(found)].words) {
        QString line = document()->findBlockByNumber(word.line).text();
        std::vector<int> columns = utf16_positions(line, utf8);
        // Skips a word whose end lies past the line's mapped positions.
        if (word.start + word.length >= columns.size()) continue;
        int column = columns[word.start];
        // Stored in UTF-16 columns, as QTextCursor positions need.
        m_blockWords.push_back({word.line, column, columns[word.start + word.length] - column});
    }
}

void CCodeEdit::update_marks() {
    QList<QTextEdit::ExtraSelection> marks;
    QTextEdit::ExtraSelection current;
    current.format.setBackground(CURRENT_LINE);
    current.format.setProperty(QTextFormat::FullWidthSelection, true);
    current.cursor = textCursor();
    current.cursor.clearSelection();
    // The current line is added first, ahead of the problem, run error and block word marks.
    marks << current;

    auto line_mark = [&](int line, const QTextCharFormat& format, bool whole_width) {
        QTextBlock block = document()->findBlockByNumber(line - 1);
        if (!block.isValid()) return;
        QTextEdit::ExtraSelection mark;
        mark.format = format;
        mark.cursor = QTextCursor(block);
        if (whole_width) {
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        } else {
            // The line's text without its indent.
            int indent = leading_blanks(block.text()).size();
            mark.cursor.setPosition(block.position() + indent);
            // block.length() counts the block separator, so length - 1 is the text's end; the max
            // keeps at least one character, so a blank line still shows the mark.
            mark.cursor.setPosition(block.position() +
                                        std::max(indent + 1, int(block.length()) - 1),
                                    QTextCursor::KeepAnchor);
        }
        marks << mark;
    };
    QTextCharFormat error_line;
    error_line.setBackground(ERROR_LINE);
    QTextCharFormat error_wave;
    error_wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    error_wave.setUnderlineColor(ERROR_MARK);
    QTextCharFormat warning_wave;
    warning_wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    warning_wave.setUnderlineColor(WARNING_MARK);
    for (const EditorProblem& problem : m_problems) {
        if (problem.line <= 0) continue;
        QTextBlock block = document()->findBlockByNumber(problem.line - 1);
        // The range must end inside the block's length, which counts the separator; otherwise the
        // whole text of the line is underlined.
        if (problem.kind == ProblemKind::warning && problem.column >= 0 && problem.length > 0 &&
            block.isValid() && problem.column + problem.length < block.length()) {
            // Where the warning knows its place, only that is underlined.
            QTextEdit::ExtraSelection mark;
            mark.format = warning_wave;
            mark.cursor = QTextCursor(block);
            mark.cursor.setPosition(block.position() + problem.column);
            mark.cursor.setPosition(block.position() + problem.column + problem.length,
                                    QTextCursor::KeepAnchor);
            marks << mark;
        } else if (problem.kind == ProblemKind::warning) {
            line_mark(problem.line, warning_wave, false);
        } else {
            // An error gets both a full-width background and a wave under its text.
            line_mark(problem.line, error_line, true);
            line_mark(problem.line, error_wave, false);
        }
    }
    // A run error gets only the full-width background.
    if (int line = run_error_line()) line_mark(line, error_line, true);

    QTextCharFormat block_word;
    block_word.setBackground(BLOCK_WORD);
    for (const Range& range : m_blockWords) {
        QTextBlock block = document()->findBlockByNumber(range.line);
        QTextEdit::ExtraSelection mark;
        mark.format = block_word;
        mark.cursor = QTextCursor(block);
        mark.cursor.setPosition(block.position() + range.column);
        mark.cursor.setPosition(block.position() + range.column + range.length,
                                QTextCursor::KeepAnchor);
        marks << mark;
    }
    setExtraSelections(marks);
}

bool CCodeEdit::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Tooltip positions come in this widget's coordinates; cursorForPosition needs viewport
        // ones.
        QPoint at = viewport()->mapFrom(this, help->pos());
        int line = cursorForPosition(at).blockNumber() + 1;
        // Tips show over the number column or the text; elsewhere any tip is hidden.
        QString tip = help->pos().x() < line_number_width() || viewport()->rect().contains(at)
                          ? problem_tip(line)
                          : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // The event is consumed so the base class shows no tooltip of its own.
        return true;
    }
    return QPlainTextEdit::event(event);
}

QString CCodeEdit::word_before_cursor() const {
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int end = cursor.positionInBlock();
    int start = end;
    // Stops at a '$', so right after "A$" the prefix is empty and the popup closes.
    while (start > 0 && is_word_char(line[start - 1]) && line[start - 1] != '$')
        --start;
    return line.mid(start, end - start);
}

QString CCodeEdit::word_at_cursor() const {
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int start = cursor.positionInBlock();
    int end = start;
    while (start > 0 && is_word_char(line[start - 1]))
        --start;
    while (end < line.size() && is_word_char(line[end]))
        ++end;
    // A '$' ends a name: only one at the end belongs to it.
    QString word = line.mid(start, end - start);
    int dollar = word.indexOf('$');
    // Keeps the text up to the first '$': in "X$Y" with the cursor in Y the word is "X$".
    if (dollar >= 0) word = word.left(dollar + 1);
    // Leading digits, '_' and '.' are dropped, so "12AB" gives "AB".
    while (!word.isEmpty() && !word[0].isLetter())
        word.remove(0, 1);
    return word;
}

void CCodeEdit::set_program_names(const QStringList& names) {
    // Removes the previous program's names before adding the new ones.
    m_words->removeRows(m_fixedWordRows, m_words->rowCount() - m_fixedWordRows);
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setData(name.left(name.indexOf('(') < 0 ? name.size() : name.indexOf('(')),
                      Qt::EditRole);
        item->setData(name, Qt::DisplayRole);
        m_words->appendRow(item);
    }
}

void CCodeEdit::complete() {
    const QString prefix = word_before_cursor();
    m_completer->setCompletionPrefix(prefix);
    // Nothing to offer, or only the word as it is typed already.
    if (m_completer->completionCount() == 0 ||
        (m_completer->completionCount() == 1 &&
         m_completer->currentCompletion().compare(prefix, Qt::CaseInsensitive) == 0)) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    QRect place = cursorRect();
    // cursorRect is in viewport coordinates, while the completer's widget is the editor, so the
    // rectangle is shifted past the number margin.
    place.translate(viewportMargins().left(), 0);
    // Wide enough for the longest entry, plus the scroll bar and 8 pixels.
    place.setWidth(m_completer->popup()->sizeHintForColumn(0) +
                   m_completer->popup()->verticalScrollBar()->sizeHint().width() + 8);
    m_completer->complete(place);
}

void CCodeEdit::insert_completion(const QString& completion) {
    QTextCursor cursor = textCursor();
    const int typed = word_before_cursor().size();
    // Selects the typed prefix so that the completion replaces it; case is taken from the
    // completion.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
    cursor.insertText(completion);
    setTextCursor(cursor);
}

void CCodeEdit::go_to_line(int line) {
    // 1-based; 0 or less goes to the first line and a number past the end goes to the last.
    QTextBlock block = document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid()) block = document()->lastBlock();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

void CCodeEdit::keyPressEvent(QKeyEvent* event) {
    const bool popup = m_completer->popup()->isVisible();
    if (popup) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Ignored here so the completer's popup handles them.
            event->ignore(); // the popup takes them
            return;
        default:
            break;
        }
    }
    // Ctrl+Space offers completions even for a short prefix.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        complete();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The new line starts at the indent of the one before, one step further
        // in after a word that opens a block.
        QTextCursor cursor = textCursor();
        const QString line = cursor.block().text();
        QString indent = leading_blanks(line);
        // Only the text before the cursor is read: Enter right after "IF A THEN" in "IF A THEN B =
        // 1" indents the new line.
        const QByteArray before = line.left(cursor.positionInBlock()).toUtf8();
        BlockRole role =
            line_block_role(std::string_view(before.constData(), size_t(before.size())));
        if (role == BlockRole::opens || role == BlockRole::middle) indent += QString(INDENT, ' ');
        // One edit block, so a single undo removes both the line break and the indent.
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("\n") + indent);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    // The key is inserted first, so the prefix read below already includes it.
    QPlainTextEdit::keyPressEvent(event);
    const QString typed = event->text();
    const QString prefix = word_before_cursor();
    if (!typed.isEmpty() && is_word_char(typed.back()) && prefix.size() >= AUTO_COMPLETE_AFTER &&
        prefix[0].isLetter()) {
        complete();
    } else if (popup) {
        // With the popup open, keys such as Backspace refine the list, and an emptied prefix
        // closes it.
        if (prefix.isEmpty())
            m_completer->popup()->hide();
        else
            complete();
    }
}
