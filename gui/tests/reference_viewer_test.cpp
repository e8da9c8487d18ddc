// The reference window over a small folder of pages, and the word F1 looks up.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/reference_viewer.h"

class ReferenceViewerTest : public QObject {
    Q_OBJECT

private slots:
    void the_word_at_a_column_data();
    void the_word_at_a_column();
    void a_word_opens_its_page_and_an_unknown_word_the_index();
};

namespace {
// END and END IF are both present, so the two-word match has to win over the single word.
const QMap<QString, QString> kWords = {
    {"CIRCLE", "reference/circle.html"}, {"END", "reference/end.html"},
    {"END IF", "reference/if.html"},     {"IF", "reference/if.html"},
    {"CHR$", "reference/chr.html"},      {"SELECT CASE", "reference/select_case.html"},
};

// The file is closed when the QFile goes out of scope at the end of the helper.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

void ReferenceViewerTest::the_word_at_a_column_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("word");
    QTest::newRow("a call, lower case") << "  circle(80, 48, r)" << 4 << "CIRCLE";
    // Column 6 is the '(' just past the word.
    QTest::newRow("the cursor just behind the word") << "CIRCLE(1, 2, 3)" << 6 << "CIRCLE";
    QTest::newRow("END of END IF") << "end if" << 1 << "END IF";
    QTest::newRow("IF of END IF") << "END IF" << 5 << "END IF";
    QTest::newRow("END alone") << "END" << 0 << "END";
    QTest::newRow("IF before its condition") << "IF X THEN" << 0 << "IF";
    QTest::newRow("CASE of SELECT CASE") << "SELECT CASE N" << 8 << "SELECT CASE";
    QTest::newRow("a string routine") << "A$ = CHR$(65)" << 7 << "CHR$";
    QTest::newRow("a variable") << "A$ = CHR$(65)" << 0 << "";
    // Column 7 is '(' and the step back lands on the blank, so no word.
    QTest::newRow("a blank between words") << "CIRCLE (1)" << 7 << "";
    // Column 9 is beyond the line's length of 3.
    QTest::newRow("past the end") << "END" << 9 << "";
}

void ReferenceViewerTest::the_word_at_a_column() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, word);
    QCOMPARE(reference_word_at(line, column, kWords), word);
}

void ReferenceViewerTest::a_word_opens_its_page_and_an_unknown_word_the_index() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("reference"));
    write(dir.filePath("index.html"), "<h1>index</h1>");
    write(dir.filePath("reference/circle.html"), "<h1>CIRCLE</h1><a href=\"../index.html\">up</a>");
    // A page outside the folder is not taken from words.tsv.
    write(dir.filePath("words.tsv"), "CIRCLE\treference/circle.html\nBOX\t../../etc/passwd\n");
    // With the variable set, reference_folder takes the temporary folder before the places beside
    // the program.
    qputenv("QUILLO_DOC_DIR", dir.path().toUtf8());
    QCOMPARE(reference_folder(), QDir(dir.path()).canonicalPath());
    // The BOX line is dropped because its page contains "..".
    QCOMPARE(reference_words(dir.path()).keys(), QStringList{"CIRCLE"});

    CReferenceViewer* viewer = open_reference_page("circle");
    QVERIFY(viewer);
    QCOMPARE(viewer->current_page(), QStringLiteral("reference/circle.html"));
    // BOX has no page, so the same window shows the index.
    QCOMPARE(open_reference_page("BOX"), viewer); // one window, reused
    QCOMPARE(viewer->current_page(), QStringLiteral("index.html"));
    auto* find = viewer->findChild<QLineEdit*>("find");
    QVERIFY(find);
    // "circ" matches no key exactly, but CIRCLE begins with it.
    find->setText("circ");
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(viewer->current_page(), QStringLiteral("reference/circle.html"));
    viewer->close();
    // Unset, so later tests in the process do not find the temporary folder.
    qunsetenv("QUILLO_DOC_DIR");
}

QTEST_MAIN(ReferenceViewerTest)
#include "reference_viewer_test.moc"
