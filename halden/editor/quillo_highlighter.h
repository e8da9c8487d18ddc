// Quillo's colours in the editor: statements and operator words, built-ins,
// strings, numbers, comments (REM and ') and labels, each line cut as the
// compiler cuts it (halden/editing/source_tokens.h).
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

class QuilloHighlighter : public QSyntaxHighlighter {
public:
    explicit QuilloHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_keyword, m_builtin, m_string, m_number, m_comment, m_label;
};

// The UTF-16 position of every byte offset of the line's UTF-8 text (one entry
// more than bytes), so that byte columns of the core map onto the QString.
std::vector<int> utf16_positions(const QString& line, QByteArray& utf8);
