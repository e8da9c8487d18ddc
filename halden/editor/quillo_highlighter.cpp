/*
 * Colours a Quillo line by passing its UTF-8 bytes to the shared tokenizer and mapping each
 * token's byte span back onto the QString's UTF-16 columns. utf16_positions builds that
 * byte-to-column table once per line. highlightBlock, which QSyntaxHighlighter calls for each
 * changed block, picks the format for each token kind and applies it over the mapped range.
 */
#include "halden/editor/quillo_highlighter.h"

#include "halden/editing/source_tokens.h"

std::vector<int> utf16_positions(const QString& line, QByteArray& utf8) {
    utf8 = line.toUtf8(); // well-formed: every character's length shows in its lead byte
    // Every slot starts at the line's length, so the extra entry past the last byte stands for the
    // end of the line.
    std::vector<int> positions(size_t(utf8.size()) + 1, int(line.size()));
    int column = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte's high bits. Example: "aé😀" is 7 bytes and
        // gives [0,1,1,2,2,2,2,4], because é spans bytes 1–2 at column 1 and 😀 spans bytes 3–6 at
        // column 2.
        qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The bound keeps a sequence cut short at the end of the array from writing past it.
        for (qsizetype k = 0; k < length && i + k < utf8.size(); ++k)
            positions[size_t(i + k)] = column;
        // A four-byte character lies outside the BMP and takes a surrogate pair, which is two
        // UTF-16 units.
        column += length == 4 ? 2 : 1;
        i += length;
    }
    return positions;
}

QuilloHighlighter::QuilloHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_keyword.setForeground(QColor(0x00, 0x00, 0xC0));
    m_keyword.setFontWeight(QFont::Bold);
    m_builtin.setForeground(QColor(0x80, 0x00, 0x80));
    m_string.setForeground(QColor(0xA0, 0x30, 0x00));
    m_number.setForeground(QColor(0x00, 0x80, 0x80));
    m_comment.setForeground(QColor(0x00, 0x80, 0x00));
    m_comment.setFontItalic(true);
    m_label.setForeground(QColor(0xB0, 0x60, 0x00));
    m_label.setFontWeight(QFont::Bold);
}

void QuilloHighlighter::highlightBlock(const QString& text) {
    QByteArray utf8;
    std::vector<int> at = utf16_positions(text, utf8);
    for (const SourceToken& token :
         tokenize_line(std::string_view(utf8.constData(), size_t(utf8.size())))) {
        const QTextCharFormat* format = nullptr;
        switch (token.kind) {
        case TokenKind::keyword:
            format = &m_keyword;
            break;
        case TokenKind::builtin:
            format = &m_builtin;
            break;
        case TokenKind::string:
            format = &m_string;
            break;
        case TokenKind::number:
            format = &m_number;
            break;
        case TokenKind::comment:
            format = &m_comment;
            break;
        case TokenKind::label:
            format = &m_label;
            break;
        default:
            break;
        }
        // Tokens of any other kind keep the block's plain format.
        if (!format) continue;
        int start = at[token.start];
        // token.start + token.length may equal the byte count; that is the extra entry, which maps
        // to the line's end.
        setFormat(start, at[token.start + token.length] - start, *format);
    }
}
