// The language reference in a window: the HTML pages the build writes
// (build/docs/html, installed as PREFIX/share/doc/quillo), shown in a text
// browser. F1 in halden's windows opens the page of the word under the cursor.
#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QTextBrowser;

// The folder of the HTML reference: $QUILLO_DOC_DIR when set, else the build
// tree's docs/html or the installed share/doc/quillo beside the program's
// folder; empty when none holds an index.
QString reference_folder();

// The reference's words (statements and built-ins, upper case, "END IF" with
// one blank) and the page of each, relative to the folder, read from its
// words.tsv.
QMap<QString, QString> reference_words(const QString& folder);

// The reference word at column (0-based) of line: the longest word of words
// that covers the column, two-word keywords included ("END IF" for the END of
// "end if"); empty when the column is on none.
QString reference_word_at(const QString& line, int column, const QMap<QString, QString>& words);

class CReferenceViewer : public QDialog {
public:
    explicit CReferenceViewer(const QString& folder, QWidget* parent = nullptr);
    // Shows the page of word, or the index when word has no page.
    void show_word(const QString& word);
    QString current_page() const;

private:
    QString m_folder;
    QMap<QString, QString> m_words;
    QTextBrowser* m_browser = nullptr;
};

// Opens (or raises) the one reference window on the page of word; the index
// when word has no page. Without an installed reference it says so in a message
// box and returns null.
CReferenceViewer* open_reference_page(const QString& word, QWidget* parent = nullptr);
