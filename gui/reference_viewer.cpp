/*
 * Finds the folder of the HTML reference, reads its table of words and pages, picks the reference
 * word under a cursor, and shows pages in a dialog with back, forward, index and a find field.
 * reference_folder chooses the folder, reference_words fills the map the viewer reads once at
 * construction, and show_word looks words up in it, falling back to index.html.
 * open_reference_page keeps a single viewer behind a guarded pointer: it creates the viewer on
 * first use, and the viewer is deleted when closed, so a later call builds a fresh one with a
 * freshly read table.
 */
#include "gui/reference_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Letters, digits, '_', '.' and '$' all count as part of a word, so "CHR$" and dotted names are
// taken whole.
bool is_word_char(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

// A QPointer becomes null once the viewer deletes itself on close, which is how
// open_reference_page knows to build a new one.
QPointer<CReferenceViewer> g_viewer;
} // namespace

QString reference_folder() {
    QStringList places;
    // A set QUILLO_DOC_DIR is tried before both places beside the program.
    const QString set = qEnvironmentVariable("QUILLO_DOC_DIR");
    if (!set.isEmpty()) places << set;
    const QString bin = QCoreApplication::applicationDirPath();
    places << bin + "/../docs/html" << bin + "/../share/doc/quillo";
    // The first place holding index.html wins; canonicalPath also folds the "/../" of the
    // candidate paths away.
    for (const QString& place : places)
        if (QFile::exists(place + "/index.html")) return QDir(place).canonicalPath();
    return {};
}

QMap<QString, QString> reference_words(const QString& folder) {
    QMap<QString, QString> words;
    QFile file(folder + "/words.tsv");
    // A missing or unreadable words.tsv gives an empty map, so every word then shows the index.
    if (!file.open(QIODevice::ReadOnly)) return words;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        // Each line is "WORD<tab>page"; a line with any other number of fields is skipped, and a
        // repeated word keeps the page of its last line, since QMap::insert replaces.
        const QStringList fields = in.readLine().split(u'\t');
        // A page outside the folder is no page of the reference.
        if (fields.size() == 2 && !fields[1].contains(QStringLiteral("..")))
            words.insert(fields[0], fields[1]);
    }
    return words;
}

QString reference_word_at(const QString& line, int column, const QMap<QString, QString>& words) {
    // A column equal to the line's length is a cursor after the last character and still counts.
    if (column < 0 || column > line.size()) return {};
    // The word the column is on, or the one just before it (a cursor at a word's end).
    int at = column;
    // In "CIRCLE(1, 2, 3)" column 6 is '(', so the search steps back to 5, the 'E', and finds
    // CIRCLE.
    if (at == line.size() || !is_word_char(line[at])) --at;
    if (at < 0 || !is_word_char(line[at])) return {};
    // start and end grow outward from at until a non-word character, bounding the word as [start,
    // end).
    int start = at, end = at + 1;
    while (start > 0 && is_word_char(line[start - 1]))
        --start;
    while (end < line.size() && is_word_char(line[end]))
        ++end;
    // Upper case, because the table's keys are upper case.
    const QString word = line.mid(start, end - start).toUpper();
    // A two-word keyword the column is on either word of.
    auto next_word = [&](int from, int* word_end) {
        int i = from;
        while (i < line.size() && line[i] == u' ')
            ++i;
        int j = i;
        while (j < line.size() && is_word_char(line[j]))
            ++j;
        *word_end = j;
        return i > from ? line.mid(i, j - i).toUpper() : QString();
    };
    int after_end = 0;
    const QString after = next_word(end, &after_end);
    // The following word is tried first: in "end if" at column 1 the word is END, the next is IF,
    // and "END IF" is in the table.
    if (!after.isEmpty() && words.contains(word + u' ' + after)) return word + u' ' + after;
    // Otherwise, the word before: step back over blanks and then over a word; for "END IF" at
    // column 5 this gives END, so "END IF" again.
    int before_start = start;
    while (before_start > 0 && line[before_start - 1] == u' ')
        --before_start;
    int first = before_start;
    while (first > 0 && is_word_char(line[first - 1]))
        --first;
    if (first < before_start) {
        const QString before = line.mid(first, before_start - first).toUpper();
        if (words.contains(before + u' ' + word)) return before + u' ' + word;
    }
    // Only with no two-word match does the single word count, and only if the table holds it; "A$"
    // gives empty.
    return words.contains(word) ? word : QString();
}

CReferenceViewer::CReferenceViewer(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_words(reference_words(folder)) {
    setWindowTitle(QStringLiteral("Quillo 语言参考"));
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    auto* back = new QPushButton(QStringLiteral("后退(&B)"), this);
    auto* forward = new QPushButton(QStringLiteral("前进(&F)"), this);
    auto* home = new QPushButton(QStringLiteral("目录(&H)"), this);
    // Enter in the find field must not press a button as well.
    for (QPushButton* button : {back, forward, home})
        button->setAutoDefault(false);
    // Both start disabled and then follow the browser's history through backwardAvailable and
    // forwardAvailable.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    // An empty word has no page, so show_word falls back to the index.
    connect(home, &QPushButton::clicked, this, [this] { show_word({}); });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // The pages' own search needs a web browser; here a word typed and Enter
    // open its page, or the first word that begins so.
    auto* find = new QLineEdit(this);
    find->setObjectName(QStringLiteral("find"));
    find->setPlaceholderText(QStringLiteral("语句或函数名"));
    connect(find, &QLineEdit::returnPressed, this, [this, find] {
        // An exact match comes first; otherwise the first key in QMap's sorted order that begins
        // with the text, so "circ" finds CIRCLE; empty text shows the index.
        const QString typed = find->text().trimmed().toUpper();
        QString word = m_words.contains(typed) ? typed : QString();
        for (auto it = m_words.cbegin(); word.isEmpty() && !typed.isEmpty() && it != m_words.cend();
             ++it)
            if (it.key().startsWith(typed)) word = it.key();
        show_word(word);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("查找:"), this));
    buttons->addWidget(find);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void CReferenceViewer::show_word(const QString& word) {
    // Upper-casing lets "circle" find CIRCLE; a word with no page gives index.html.
    const QString page = m_words.value(word.toUpper(), QStringLiteral("index.html"));
    m_browser->setSource(QUrl::fromLocalFile(m_folder + u'/' + page));
}

QString CReferenceViewer::current_page() const {
    // The shown page relative to the folder, such as "reference/circle.html".
    return QDir(m_folder).relativeFilePath(m_browser->source().toLocalFile());
}

CReferenceViewer* open_reference_page(const QString& word, QWidget* parent) {
    const QString folder = reference_folder();
    // Without a reference, the message box is shown and no window is made.
    if (folder.isEmpty()) {
        QMessageBox::information(
            parent, QStringLiteral("Quillo 语言参考"),
            QStringLiteral("找不到语言参考的 HTML 文件（share/doc/quillo）。"));
        return nullptr;
    }
    // An existing viewer is reused as it is, so parent only counts at creation.
    if (!g_viewer) {
        g_viewer = new CReferenceViewer(folder, parent);
        g_viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    // show, raise and activateWindow bring a reused window, possibly behind others, to the front
    // on the new page.
    g_viewer->show_word(word);
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
    return g_viewer;
}
