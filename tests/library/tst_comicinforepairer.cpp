/*
 * Damages a small library in one way per test, runs the repairer on it and checks the statistics,
 * the comic_info row and the cover files. The order matters: the comics are written first,
 * createLibrary() builds the database from them, then a row or cover is damaged, and run() comes
 * last. coverOf() looks up the hash in that database, so it is of use only once the library has
 * been created. run() waits for the repairer to end before it returns the statistics, so a test
 * can check the files and rows straight away.
 */
#include "library/comicinforepairer.h"
#include "lifecycle/librarymaintenancelock.h"
#include "maintenancefixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixtures;
using namespace MaintenanceFixtures;

class TestComicInfoRepairer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sharedRowUsesTheFileThatExists();
    void customCoverIsKeptForMissingPageCount();
    void missingCustomCoverIsReplacedByExtractedOne();
    void unusableRatio_data();
    void unusableRatio();
    void coverPageThatDoesNotDecodeFallsBackToFirst();
    void leftoversOfAnInterruptedSwapAreSettled();
    void busyLockEndsWithoutFailure();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("lib")); }
    QString data() const { return libraryDataFolderPath(library()); }
    // Asks the database for the hash on each call. If two comics have the same file name, the
    // first row found decides, which does no harm where both share one metadata row.
    QString coverOf(const QString &file) const { return coverPathForComicHash(data(), field(library(), "hash", file)); }
    // sql() returns an empty list for a statement that ran and gave no rows; its "<failed>" and
    // "<not open>" entries make the comparison fail.
    void exec(const QString &statement) { QCOMPARE(sql(library(), statement), QStringList()); }
    Tessary::RepairStatistics run(QStringList *processed = nullptr, int *failures = nullptr);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestComicInfoRepairer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Both pointers may be null. Paths are appended to processed without clearing it, and failures is
// set to the number of failed() signals.
Tessary::RepairStatistics TestComicInfoRepairer::run(QStringList *processed, int *failures)
{
    Tessary::ComicInfoRepairer repairer(nullptr);
    QSignalSpy comics(&repairer, &Tessary::ComicInfoRepairer::comicProcessed);
    QSignalSpy failed(&repairer, &Tessary::ComicInfoRepairer::failed);
    repairer.repairLibrary(library(), data());
    // The spies and stats() are read only after this wait, when the repair is over.
    repairer.wait();
    if (processed) {
        for (const auto &arguments : comics)
            processed->append(arguments.value(0).toString());
    }
    if (failures)
        *failures = int(failed.size());
    return repairer.stats();
}

void TestComicInfoRepairer::sharedRowUsesTheFileThatExists()
{
    // Identical files share one metadata row.
    QVERIFY(writeCbz(library() + "/A/same.cbz", 2, 1));
    // QFile::copy() does not create folders, so B has to exist first.
    QVERIFY(QDir().mkpath(library() + "/B"));
    QVERIFY(QFile::copy(library() + "/A/same.cbz", library() + "/B/same.cbz"));
    QVERIFY(createLibrary(library()));
    // Makes sure of the starting point: two comics, but a single row to repair.
    QCOMPARE(sql(library(), "SELECT COUNT(*) FROM comic_info"), QStringList { "1" });
    QVERIFY(QFile::remove(coverOf("same.cbz")));
    QVERIFY(QFile::remove(library() + "/A/same.cbz"));

    QStringList processed;
    // The first path, /A/same.cbz, is gone, so the cover has to come from /B/same.cbz. The row
    // then counts as one repair and nothing as missing.
    const Tessary::RepairStatistics stats = run(&processed);
    QCOMPARE(stats.repaired, 1);
    QCOMPARE(stats.missing, 0);
    QCOMPARE(processed, QStringList { "/B/same.cbz" });
    QVERIFY(QFileInfo::exists(coverOf("same.cbz")));

    // With both files gone the row is missing under its first comic's path.
    QVERIFY(QFile::remove(coverOf("same.cbz")));
    QVERIFY(QFile::remove(library() + "/B/same.cbz"));
    // Rows are counted, not files: two files are gone, but missing is 1. The path is listed as
    // missing and not as failed too.
    const Tessary::RepairStatistics gone = run();
    QCOMPARE(gone.missing, 1);
    QCOMPARE(gone.missingPaths, QStringList { "/A/same.cbz" });
    QCOMPARE(gone.failedPaths, QStringList());
}

void TestComicInfoRepairer::customCoverIsKeptForMissingPageCount()
{
    QVERIFY(writeCbz(library() + "/a.cbz", 3, 1));
    QVERIFY(createLibrary(library()));
    // 200 by 100 gives the ratio 2.0 expected below. The comic's pages are 60 by 90, so a cover
    // taken from a page could not pass for this one.
    QImage custom(200, 100, QImage::Format_RGB32);
    custom.fill(Qt::red);
    QVERIFY(custom.save(coverOf("a.cbz")));
    // Kept for a comparison byte by byte, which would also notice a cover that was merely encoded
    // again.
    const QByteArray customBytes = [this] {
        QFile file(coverOf("a.cbz"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Only the page count and the ratio are unusable. The other values are markers: "custom" is no
    // real size, so it would be lost if the repair wrote the size again.
    exec("UPDATE comic_info SET numPages = 0, usesExternalCover = 1, lastTimeCoverSet = 99, coverSizeRatio = NULL, "
         "originalCoverSize = 'custom'");

    const Tessary::RepairStatistics stats = run();
    QCOMPARE(stats.repaired, 1);
    QCOMPARE(field(library(), "numPages", "a.cbz"), QStringLiteral("3"));
    QCOMPARE(field(library(), "coverSizeRatio", "a.cbz").toDouble(), 2.0);
    QCOMPARE(field(library(), "usesExternalCover", "a.cbz"), QStringLiteral("1"));
    QCOMPARE(field(library(), "originalCoverSize", "a.cbz"), QStringLiteral("custom"));
    QFile cover(coverOf("a.cbz"));
    QVERIFY(cover.open(QIODevice::ReadOnly));
    QCOMPARE(cover.readAll(), customBytes);
}

void TestComicInfoRepairer::missingCustomCoverIsReplacedByExtractedOne()
{
    QVERIFY(writeCbz(library() + "/a.cbz", 2, 1, QSize(60, 90)));
    QVERIFY(createLibrary(library()));
    // The row claims a custom cover whose file is deleted next. Once a page has replaced it, the
    // row must describe that page: no external cover, no time set, and 60x90 as the size.
    exec("UPDATE comic_info SET usesExternalCover = 1, lastTimeCoverSet = 99, originalCoverSize = NULL");
    QVERIFY(QFile::remove(coverOf("a.cbz")));

    const Tessary::RepairStatistics stats = run();
    QCOMPARE(stats.repaired, 1);
    QVERIFY(!QImage(coverOf("a.cbz")).isNull());
    QCOMPARE(field(library(), "usesExternalCover", "a.cbz"), QStringLiteral("0"));
    QCOMPARE(field(library(), "lastTimeCoverSet", "a.cbz"), QStringLiteral("0"));
    QCOMPARE(field(library(), "originalCoverSize", "a.cbz"), QStringLiteral("60x90"));
}

// The text goes into the SQL statement as it stands, so NULL is a real null and 'wide' brings its
// own quotes.
void TestComicInfoRepairer::unusableRatio_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::newRow("null") << "NULL";
    QTest::newRow("zero") << "0";
    QTest::newRow("text") << "'wide'";
    QTest::newRow("negative") << "-1.5";
}

void TestComicInfoRepairer::unusableRatio()
{
    QFETCH(QString, ratio);
    QVERIFY(writeCbz(library() + "/a.cbz", 2, 1, QSize(60, 90)));
    QVERIFY(createLibrary(library()));
    exec(QStringLiteral("UPDATE comic_info SET coverSizeRatio = %1").arg(ratio));
    // The expected ratio is taken from the stored cover and not from 60 / 90, so it holds even if
    // the cover was scaled and its sides rounded.
    const QImage cover(coverOf("a.cbz"));
    QVERIFY(!cover.isNull());

    const Tessary::RepairStatistics stats = run();
    QCOMPARE(stats.repaired, 1);
    QCOMPARE(field(library(), "coverSizeRatio", "a.cbz").toDouble(), double(cover.width()) / cover.height());
    // A sound library is left alone.
    QCOMPARE(run().repaired, 0);
}

void TestComicInfoRepairer::coverPageThatDoesNotDecodeFallsBackToFirst()
{
    QList<Entry> entries;
    for (int i = 1; i <= 4; ++i)
        entries.append({ QStringLiteral("page%1.png").arg(i), imageBytes(QSize(60, 90), i) });
    // Named like an image but not one; as the fifth page it is the one that coverPage is set to
    // below.
    entries.append({ QStringLiteral("page5.png"), QByteArray("no picture here") });
    QVERIFY(writeZip(library() + "/a.cbz", entries));
    QVERIFY(createLibrary(library()));
    // Changed after the library was created, so only the repair meets the page that does not
    // decode.
    exec("UPDATE comic_info SET coverPage = 5");
    QVERIFY(QFile::remove(coverOf("a.cbz")));

    const Tessary::RepairStatistics stats = run();
    QCOMPARE(stats.repaired, 1);
    // Falling back to another page counts as a repair, not as a failure.
    QCOMPARE(stats.failed, 0);
    QVERIFY(!QImage(coverOf("a.cbz")).isNull());
    QCOMPARE(field(library(), "originalCoverSize", "a.cbz"), QStringLiteral("60x90"));
}

void TestComicInfoRepairer::leftoversOfAnInterruptedSwapAreSettled()
{
    QVERIFY(writeCbz(library() + "/a.cbz", 2, 1));
    QVERIFY(writeCbz(library() + "/b.cbz", 2, 2));
    QVERIFY(createLibrary(library()));
    const QString a = coverOf("a.cbz");
    const QString b = coverOf("b.cbz");
    // a: the old cover was moved aside and the new one never arrived.
    QVERIFY(QFile::rename(a, a + ".repair-old"));
    QVERIFY(writeFile(a + ".repair-new.jpg", "half written"));
    // b: the swap finished but the backup was not deleted.
    QVERIFY(writeFile(b + ".repair-old", "stale backup"));

    const Tessary::RepairStatistics stats = run();
    // Settling leftovers is not a repair: a gets its old cover back and b keeps the one it has, so
    // neither needs a new one.
    QCOMPARE(stats.repaired, 0);
    QVERIFY(!QImage(a).isNull());
    QVERIFY(!QImage(b).isNull());
    QStringList names = QDir(QFileInfo(a).absolutePath()).entryList(QDir::Files);
    // Both covers lie in the same folder, and nothing else may remain there: neither the
    // half-written file nor the stale backup.
    QCOMPARE(names.size(), 2);
    QVERIFY(!names.join(' ').contains("repair"));
}

void TestComicInfoRepairer::busyLockEndsWithoutFailure()
{
    QVERIFY(writeCbz(library() + "/a.cbz", 2, 1));
    QVERIFY(createLibrary(library()));
    QVERIFY(QFile::remove(coverOf("a.cbz")));
    // Another owner holds the lock; on Linux a lock of a living process on
    // this host is busy, not stale, whichever object holds it.
    LibraryMaintenanceLock lock(library());
    // Has to succeed, or the run below would find the library free and repair it.
    QVERIFY(lock.tryLock(false));

    // Starts at -1, so that a value never set cannot pass for the expected 0.
    int failures = -1;
    const Tessary::RepairStatistics stats = run(nullptr, &failures);
    QCOMPARE(failures, 0);
    // A busy library is reported through the statistics alone, without failed(), and the missing
    // cover stays missing because nothing may be changed while another owner holds the lock.
    QVERIFY(stats.lockBusy);
    QCOMPARE(stats.lockError, 1);
    QVERIFY(!stats.error.isEmpty());
    QCOMPARE(stats.repaired, 0);
    QVERIFY(!QFileInfo::exists(coverOf("a.cbz")));
}

QTEST_GUILESS_MAIN(TestComicInfoRepairer)
#include "tst_comicinforepairer.moc"
