/*
 * Runs the scanner over a small library whose comic files received their ComicInfo data only after
 * the library was created, so titles found afterwards were put there by the scan. init builds the
 * library afresh, a test sets up a scan job, and run starts it, waits for it and returns what its
 * signals reported. The tests then compare those reports with the titles read back and with
 * committed(), which tells whether the results were kept. They cover scans limited to a folder,
 * the difference between stopping and cancelling, and what goes into the log.
 */
#include "library/xmlinfolibraryscanner.h"
#include "logcapture.h"
#include "maintenancefixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixtures;
using namespace MaintenanceFixtures;

class TestXmlInfoLibraryScanner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void folderScanCoversItsSubtree_data();
    void folderScanCoversItsSubtree();
    void folderNoLongerInLibrary();
    void stopKeepsWhatWasDone();
    void cancelThrowsEverythingAway();
    void logKeepsOneLinePerJob();

private:
    // First arguments of the two signals in the order they were emitted: error messages in
    // failures, comic paths in scanned.
    struct Outcome
    {
        QStringList failures;
        QStringList scanned;
    };
    Outcome run(Tessary::XMLInfoLibraryScanner &scanner);
    // Depends on m_dir, so it may be called only after init has made the folder.
    QString library() const { return m_dir->filePath(QStringLiteral("lib")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestXmlInfoLibraryScanner::init()
{
    // Replacing the pointer deletes the previous test's folder with its library. The files are
    // first written without ComicInfo, so createLibrary has no titles to take in; writing them
    // again with the same pages and a ComicInfo.xml gives the scanner something new to find.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeCbz(library() + "/a.cbz", 1, 1));
    QVERIFY(writeCbz(library() + "/Series/b.cbz", 1, 2));
    QVERIFY(writeCbz(library() + "/Series/Deep/c.cbz", 1, 3));
    QVERIFY(writeCbz(library() + "/Other/d.cbz", 1, 4));
    QVERIFY(createLibrary(library()));
    // Tag the files afterwards, as another tool would.
    QVERIFY(writeCbz(library() + "/a.cbz", 1, 1, QSize(60, 90), comicInfoXml("A", "1")));
    QVERIFY(writeCbz(library() + "/Series/b.cbz", 1, 2, QSize(60, 90), comicInfoXml("B", "2")));
    QVERIFY(writeCbz(library() + "/Series/Deep/c.cbz", 1, 3, QSize(60, 90), comicInfoXml("C", "3")));
    QVERIFY(writeCbz(library() + "/Other/d.cbz", 1, 4, QSize(60, 90), comicInfoXml("D", "4")));
}

TestXmlInfoLibraryScanner::Outcome TestXmlInfoLibraryScanner::run(Tessary::XMLInfoLibraryScanner &scanner)
{
    // The spies must be in place before start, or early signals would be lost. QSignalSpy connects
    // directly, so it records signals from the scanning thread while this thread is blocked in
    // wait. The lists are read after wait has returned, when no more signals arrive. The caller
    // must have set the job with scanFolder or scanLibrary beforehand.
    QSignalSpy failed(&scanner, &Tessary::XMLInfoLibraryScanner::failed);
    QSignalSpy scanned(&scanner, &Tessary::XMLInfoLibraryScanner::comicScanned);
    scanner.start();
    scanner.wait();
    Outcome outcome;
    for (const auto &arguments : failed)
        outcome.failures << arguments.value(0).toString();
    for (const auto &arguments : scanned)
        outcome.scanned << arguments.value(0).toString();
    return outcome;
}

// titles lists the result for a, b, c and d in that order, with a dash for a comic left untouched.
// Scanning /Series reaches b in it and c in its subfolder, hence "- B C -".
void TestXmlInfoLibraryScanner::folderScanCoversItsSubtree_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("titles");
    QTest::newRow("root is the whole library") << "/" << "A B C D";
    QTest::newRow("subtree") << "/Series" << "- B C -";
    QTest::newRow("leaf") << "/Series/Deep" << "- - C -";
}

void TestXmlInfoLibraryScanner::folderScanCoversItsSubtree()
{
    QFETCH(QString, folder);
    QFETCH(QString, titles);
    Tessary::XMLInfoLibraryScanner scanner;
    scanner.scanFolder(library(), libraryDataFolderPath(library()), folder);
    const Outcome outcome = run(scanner);
    QCOMPARE(outcome.failures, QStringList());
    QVERIFY(scanner.committed());
    QStringList actual;
    // The file order must match the columns of the titles string in the data.
    for (const char *file : { "a.cbz", "b.cbz", "c.cbz", "d.cbz" }) {
        const QString title = field(library(), "title", file);
        actual << (title.isEmpty() ? QStringLiteral("-") : title);
    }
    QCOMPARE(actual.join(' '), titles);
}

// A folder the library does not know ends the job before any comic is read. The message arrives
// once through the failed signal, error() returns the same text, and nothing is committed.
void TestXmlInfoLibraryScanner::folderNoLongerInLibrary()
{
    Tessary::XMLInfoLibraryScanner scanner;
    scanner.scanFolder(library(), libraryDataFolderPath(library()), "/Gone");
    const Outcome outcome = run(scanner);
    QCOMPARE(outcome.failures,
             QStringList { "The selected folder is no longer in this library. Reload the library before rescanning." });
    QCOMPARE(scanner.error(), outcome.failures.value(0));
    QVERIFY(!scanner.committed());
    QCOMPARE(outcome.scanned, QStringList());
    QCOMPARE(field(library(), "title", "a.cbz"), QString());
}

void TestXmlInfoLibraryScanner::stopKeepsWhatWasDone()
{
    Tessary::XMLInfoLibraryScanner scanner;
    scanner.scanLibrary(library(), libraryDataFolderPath(library()));
    // The direct connection calls stop in the scanning thread, inside the signal for the first
    // comic. A queued call would wait for the event loop of this thread, which is blocked in wait
    // until the scan is over.
    connect(&scanner, &Tessary::XMLInfoLibraryScanner::comicScanned, &scanner, [&scanner] { scanner.stop(); },
            Qt::DirectConnection);
    const Outcome outcome = run(scanner);
    QCOMPARE(outcome.failures, QStringList());
    QCOMPARE(outcome.scanned.size(), 1);
    QVERIFY(scanner.committed());
    // Takes the file name from the reported path, so the test does not depend on which comic is
    // scanned first.
    const QString first = outcome.scanned.first().section('/', -1);
    int tagged = 0;
    for (const char *file : { "a.cbz", "b.cbz", "c.cbz", "d.cbz" })
        tagged += field(library(), "title", file).isEmpty() ? 0 : 1;
    // One title in total, and it belongs to the reported comic: stopping keeps finished work and
    // does not begin another comic.
    QCOMPARE(tagged, 1);
    QVERIFY(!field(library(), "title", first).isEmpty());
}

void TestXmlInfoLibraryScanner::cancelThrowsEverythingAway()
{
    Tessary::XMLInfoLibraryScanner scanner;
    scanner.scanLibrary(library(), libraryDataFolderPath(library()));
    int seen = 0;
    connect(&scanner, &Tessary::XMLInfoLibraryScanner::comicScanned, &scanner,
            [&scanner, &seen] {
                // Cancelling at the third comic means earlier ones were already processed, so the
                // empty titles below prove that their changes were undone. With stop they would
                // have been kept.
                if (++seen == 3)
                    scanner.cancel();
            },
            Qt::DirectConnection);
    const Outcome outcome = run(scanner);
    QCOMPARE(outcome.failures, QStringList());
    QVERIFY(!scanner.committed());
    // Cancelling is no failure: there is neither a failed signal nor an error text, and
    // committed() alone tells the caller that no changes were kept.
    QCOMPARE(scanner.error(), QString());
    for (const char *file : { "a.cbz", "b.cbz", "c.cbz", "d.cbz" })
        QCOMPARE(field(library(), "title", file), QString());
}

// A rescan of a large library must not fill the log with statements: at
// info level it writes one line with its counts, the statements go to debug.
void TestXmlInfoLibraryScanner::logKeepsOneLinePerJob()
{
    {
        // Captures at the default level. The capture starts before the scanner is made and covers
        // one scan only, so the count of summary lines is not mixed with the second block.
        LogCapture log;
        Tessary::XMLInfoLibraryScanner scanner;
        scanner.scanLibrary(library(), libraryDataFolderPath(library()));
        QCOMPARE(run(scanner).failures, QStringList());
        QVERIFY(scanner.committed());
        const QStringList lines = log.lines();
        QCOMPARE(lines.filter(QStringLiteral("UPDATE comic_info")), QStringList());
        const QStringList summary = log.linesContaining(QStringLiteral("ComicInfo.xml rescan END"));
        QCOMPARE(summary.size(), 1);
        QVERIFY2(summary.first().startsWith(QStringLiteral("INFO ")), qPrintable(summary.first()));
        QVERIFY2(summary.first().endsWith(QStringLiteral("0 added, 4 updated, 0 removed, 0 failed")),
                 qPrintable(summary.first()));
    }
    {
        // Scans the library a second time, at debug level. The comics already have their titles
        // from the block above, yet the scan issues updates again, so there are statements to
        // find.
        LogCapture log(Tessary::LogLevel::Debug);
        Tessary::XMLInfoLibraryScanner scanner;
        scanner.scanLibrary(library(), libraryDataFolderPath(library()));
        run(scanner);
        const QStringList statements = log.lines().filter(QStringLiteral("UPDATE comic_info"));
        QVERIFY(!statements.isEmpty());
        QVERIFY(statements.first().startsWith(QStringLiteral("DEBUG")));
    }
}

QTEST_GUILESS_MAIN(TestXmlInfoLibraryScanner)
#include "tst_xmlinfolibraryscanner.moc"
