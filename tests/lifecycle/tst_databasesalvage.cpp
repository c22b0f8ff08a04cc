/*
 * Breaks a real SQLite library database in controlled ways and checks what
 * DatabaseLifecycle::salvageDatabase() reports, repairs and leaves on disk. init() builds a new
 * library of 40 comics before each test, so a test may patch pages or delete files freely. Tests
 * that compare the kept copy read the file's bytes after the damage and before the salvage. The
 * outcomes covered run from AlreadyValid through Reindexed and Rebuilt to Failed and Busy. The
 * last tests turn to the naming of damaged copies, the access probes and the clearing of a data
 * folder for recreation.
 */
#include "lifecyclefixtures.h"

#include "lifecycle/databaselifecycle.h"
#include "lifecycle/lifecycleclock.h"
#include "lifecycle/librarymaintenancelock.h"
#include "permissionoverride.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace LifecycleFixtures;

class TestDatabaseSalvage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void healthyDatabaseIsLeftAlone();
    void brokenIndexIsReindexed();
    void damagedFreeListIsRebuilt();
    void unreadableTablePageLosesOnlyItsRows();
    void unreadableTableRootLosesTheTable();
    void unreadableSchemaCannotBeRepaired();
    void missingDatabase();
    void busyLibrary();
    void damagedCopiesNeverShareAName();

    void accessProbe();
    void accessProbeOfReadOnlyDatabase();
    void prepareRecreationKeepsBackups();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("library")); }
    QString live() const { return libraryDbFilePath(library()); }
    // The tests use the absence of this folder as proof that no damaged copy was made.
    QString recoveryFolder() const { return libraryDataFolderPath(library()) + QStringLiteral("/recovery"); }
    // A folder that does not exist gives an empty list, not an error.
    QStringList recoveryFiles() const { return QDir(recoveryFolder()).entryList(QDir::Files, QDir::Name); }
    int comicCount() const
    {
        return FixtureConnection(live()).value(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt();
    }

    // QTemporaryDir deletes its folder when destroyed, so replacing the pointer in init() clears
    // away the previous test's library. The path helpers above dereference it and need init() to
    // have run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDatabaseSalvage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(createLibraryDatabase(library()));
    // addComics() returns an error text, so the empty string means success. The counts in the
    // tests are measured against these 40 rows.
    QCOMPARE(addComics(live(), 40), QString());
}

void TestDatabaseSalvage::cleanup()
{
    // An empty function takes away the fixed clock of damagedCopiesNeverShareAName(). It is done
    // here because Qt Test calls cleanup() after a failed test too, when the rest of the test body
    // is skipped.
    LifecycleClock::setCurrentDateTimeForTesting({});
}

// Comparing bytes rather than rows also catches a needless rewrite of the file, which would keep
// the rows and still change pages.
void TestDatabaseSalvage::healthyDatabaseIsLeftAlone()
{
    const QByteArray before = readFile(live());
    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::AlreadyValid));
    QVERIFY(result.damagedCopyPath.isEmpty());
    QVERIFY(!QFileInfo::exists(recoveryFolder()));
    QCOMPARE(readFile(live()), before);
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
}

void TestDatabaseSalvage::brokenIndexIsReindexed()
{
    QVERIFY(damageHashIndex(live()));
    // Makes sure that validation notices this damage; otherwise the salvage would answer
    // AlreadyValid and the test would say nothing about reindexing.
    QVERIFY(!DatabaseLifecycle::isLibraryDatabaseValid(library()));
    const QByteArray damaged = readFile(live());

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Reindexed));
    QVERIFY(result.message.isEmpty());
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    QCOMPARE(comicCount(), 40);
    // The damaged state was kept before anything was changed.
    QCOMPARE(QFileInfo(result.damagedCopyPath).absolutePath(), QFileInfo(recoveryFolder()).absoluteFilePath());
    QCOMPARE(readFile(result.damagedCopyPath), damaged);
}

void TestDatabaseSalvage::damagedFreeListIsRebuilt()
{
    {
        // Free pages, then a header that forgets them: quick_check reports
        // pages that are never used, which no REINDEX mends.
        FixtureConnection connection(live());
        // Adds 40 spare rows to the 40 updated ones and deletes them again, which frees the pages
        // they filled. hex() turns 1500 random bytes into 3000 characters, and the id in each
        // spare hash keeps the hashes distinct.
        QCOMPARE(connection.exec({ QStringLiteral("UPDATE comic_info SET synopsis = hex(randomblob(1500))"),
                                   QStringLiteral("INSERT INTO comic_info (title, hash, synopsis) SELECT 'spare', "
                                                  "'spare' || id, hex(randomblob(1500)) FROM comic_info"),
                                   QStringLiteral("DELETE FROM comic_info WHERE title = 'spare'") }),
                 QString());
        QVERIFY(connection.value(QStringLiteral("PRAGMA freelist_count")).toInt() > 5);
    }
    // In the SQLite header, bytes 32 to 35 name the first free list page and bytes 36 to 39 count
    // the free pages, so eight zero bytes empty the list while the pages stay in the file. The
    // block above ends first so that its connection is not open during the patch.
    QVERIFY(patchPage(live(), 1, 32, QByteArray(8, '\0')));
    QVERIFY(quickCheck(live()) != QLatin1String("ok"));
    // An empty journal holds nothing to roll back, so it does not alter the database; it is there
    // to show that side files travel with the damaged copy.
    QVERIFY(writeFile(live() + QStringLiteral("-journal"), QByteArray()));
    const QByteArray damaged = readFile(live());

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Rebuilt));
    QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    QCOMPARE(comicCount(), 40);
    QCOMPARE(FixtureConnection(live()).value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 40);

    // One damaged copy, with its side file; nothing of the rebuild is left.
    QCOMPARE(recoveryFiles().size(), 2);
    QCOMPARE(readFile(result.damagedCopyPath), damaged);
    QVERIFY(QFileInfo::exists(result.damagedCopyPath + QStringLiteral("-journal")));
    // The journal must be gone from here too, since it belonged to the database that was replaced.
    QCOMPARE(QDir(libraryDataFolderPath(library())).entryList(QDir::Files), QStringList { "library.tdb" });
    QVERIFY(!QFileInfo::exists(libraryDataFolderPath(library()) + QStringLiteral("/backups")));
}

// One leaf of comic_info cannot be read: VACUUM INTO gives up there, the row
// by row copy keeps every other row, and the comics whose information went
// go with it.
void TestDatabaseSalvage::unreadableTablePageLosesOnlyItsRows()
{
    // Each of the 40 rows gets 1000 characters, about 40,000 in all, so the table spreads over
    // several leaf pages and one lost leaf costs only some of the rows.
    QCOMPARE(FixtureConnection(live()).exec({ QStringLiteral("UPDATE comic_info SET synopsis = hex(randomblob(500))") }),
             QString());
    const QList<int> leaves = tableChildPages(live(), QStringLiteral("comic_info"));
    QVERIFY2(leaves.size() > 4, qPrintable(QString::number(leaves.size())));
    // Takes a leaf from the middle, index 4 of 9 for instance, so that ids 1 and 40 checked below
    // lie on readable pages. 0xff is not a valid b-tree page type, so SQLite reports the page as
    // corrupt.
    QVERIFY(patchPage(live(), leaves.at(leaves.size() / 2), 0, QByteArray(pageSize(live()), '\xff')));
    QString error;
    QVERIFY(!DatabaseLifecycle::copyDatabase(live(), live() + QStringLiteral(".probe"), &error));
    // Does no harm if the failed copy left no file: remove() then just returns false.
    QFile::remove(live() + QStringLiteral(".probe"));
    const QByteArray damaged = readFile(live());

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Rebuilt));
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    QCOMPARE(readFile(result.damagedCopyPath), damaged);

    FixtureConnection connection(live());
    const int infos = connection.value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt();
    // How many rows share a leaf depends on the page layout, so only a range is checked here and
    // the later counts are derived from infos.
    QVERIFY2(infos > 20 && infos < 40, qPrintable(QString::number(infos)));
    // Rows on both sides of the bad page are there, whole.
    QCOMPARE(connection.value(QStringLiteral("SELECT title FROM comic_info WHERE id = 1")).toString(),
             QStringLiteral("comic 1"));
    QCOMPARE(connection.value(QStringLiteral("SELECT title FROM comic_info WHERE id = 40")).toString(),
             QStringLiteral("comic 40"));
    // No comic may point at information that is gone. With the next check this ties the two tables
    // together: if 37 rows of comic_info survive, exactly 37 comics do.
    QCOMPARE(connection.value(QStringLiteral("SELECT COUNT(*) FROM comic WHERE comicInfoId NOT IN "
                                             "(SELECT id FROM comic_info)")).toInt(), 0);
    QCOMPARE(comicCount(), infos);
    QCOMPARE(connection.value(QStringLiteral("SELECT COUNT(*) FROM folder")).toInt(), 2);

    // The table with the bad page comes first, then the one whose rows were dropped because of it.
    // With 37 survivors both counts are 3.
    QCOMPARE(result.lostRows.size(), 2);
    QCOMPARE(result.lostRows.at(0).table, QStringLiteral("comic_info"));
    QCOMPARE(result.lostRows.at(0).count, qint64(40 - infos));
    QVERIFY(result.lostRows.at(0).exact); // the hash index lists every row
    QCOMPARE(result.lostRows.at(1).table, QStringLiteral("comic"));
    QCOMPARE(result.lostRows.at(1).count, qint64(40 - infos));
    QCOMPARE(result.message, QStringLiteral("Rows that could not be read were left out: comic_info %1 rows, comic %1 rows")
                                 .arg(40 - infos));
    // The schema came through: a new comic gets the next id, the triggers
    // and indexes are in place.
    QCOMPARE(connection.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(),
             FixtureConnection(result.damagedCopyPath).value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                                                           "type = 'trigger'")).toInt());
    QCOMPARE(connection.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'")).toInt(),
             FixtureConnection(result.damagedCopyPath).value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                                                           "type = 'index'")).toInt());
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".salvage")));
}

// Without its root page the whole b-tree is out of reach, even though the other pages are intact.
// That still counts as Rebuilt, because the remaining tables can be saved.
void TestDatabaseSalvage::unreadableTableRootLosesTheTable()
{
    const int page = rootPage(live(), QStringLiteral("comic_info"));
    // Page 1 holds the root of the schema table, so an ordinary table starts on a later page.
    // Patching page 1 would turn this into the schema test below.
    QVERIFY(page > 1);
    QVERIFY(patchPage(live(), page, 0, QByteArray(pageSize(live()), '\xff')));
    const QByteArray damaged = readFile(live());

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Rebuilt));
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    QCOMPARE(readFile(result.damagedCopyPath), damaged);
    QCOMPARE(result.message, QStringLiteral("Rows that could not be read were left out: comic_info 40 rows, comic 40 rows"));
    QCOMPARE(comicCount(), 0);
    QCOMPARE(FixtureConnection(live()).value(QStringLiteral("SELECT COUNT(*) FROM folder")).toInt(), 2);
}

// Without its schema nothing can be told: the salvage gives up and leaves
// the database as it was.
void TestDatabaseSalvage::unreadableSchemaCannotBeRepaired()
{
    // The first 100 bytes of page 1 are the database header and stay as they are, so the file
    // still looks like SQLite. What is overwritten is the root of the schema table right behind
    // them.
    QVERIFY(patchPage(live(), 1, 100, QByteArray(pageSize(live()) - 100, '\xff')));
    const QByteArray damaged = readFile(live());

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Failed));
    QVERIFY(result.message.startsWith(QStringLiteral("The library database could not be repaired: ")));
    QVERIFY(result.lostRows.isEmpty());
    QCOMPARE(readFile(live()), damaged);
    // The copy is taken before the repair is tried, so it exists although the salvage failed.
    QCOMPARE(readFile(result.damagedCopyPath), damaged);
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".salvage")));
}

void TestDatabaseSalvage::missingDatabase()
{
    QVERIFY(QFile::remove(live()));
    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Failed));
    QCOMPARE(result.message, QStringLiteral("Library database not found: %1").arg(live()));
    // SQLite by default creates a file when it opens a missing path, so a salvage that opened the
    // database without looking first would leave an empty one here.
    QVERIFY(!QFileInfo::exists(live()));
}

void TestDatabaseSalvage::busyLibrary()
{
    // Gives the salvage something to repair, so that Busy comes from the lock and not from the
    // state of the database.
    QVERIFY(damageHashIndex(live()));
    LibraryMaintenanceLock other(library());
    QVERIFY(other.tryLock(false));
    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    QCOMPARE(result.status, int(DatabaseSalvageResult::Busy));
    QVERIFY(result.lockOwnerActive);
    QVERIFY(!result.lockOwner.isEmpty());
    // Shows that the lock is asked for before the damaged copy is made.
    QVERIFY(!QFileInfo::exists(recoveryFolder()));
}

void TestDatabaseSalvage::damagedCopiesNeverShareAName()
{
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0, 0, 123));
    // With the clock fixed the file name is predictable: 12:00:00.123 becomes 120000-123. Two
    // calls at the same instant would collide without a further rule.
    LifecycleClock::setCurrentDateTimeForTesting([now] { return now; });
    const QString first = DatabaseLifecycle::damagedDatabaseCopyPath(library());
    QCOMPARE(first, recoveryFolder() + QStringLiteral("/library-20260320-120000-123-damaged.tdb"));
    // Only a file on disk takes a name; asking for the path reserves nothing. Once this copy
    // exists, the same instant gives 124 instead of 123.
    QVERIFY(DatabaseLifecycle::copyDatabaseFiles(live(), first));
    const QString second = DatabaseLifecycle::damagedDatabaseCopyPath(library());
    QCOMPARE(second, recoveryFolder() + QStringLiteral("/library-20260320-120000-124-damaged.tdb"));

    QVERIFY(damageHashIndex(live()));
    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(library());
    // Nothing was written under the second name yet, so the salvage, at the same fixed time,
    // arrives at it again and leaves the first copy alone.
    QCOMPARE(result.damagedCopyPath, second);
    QCOMPARE(recoveryFiles().size(), 2);
}

void TestDatabaseSalvage::accessProbe()
{
    DatabaseAccess access = DatabaseLifecycle::checkDatabaseAccess(library());
    QVERIFY(access.exists);
    QVERIFY(access.canRead);
    QVERIFY(access.canWrite);
    QVERIFY(access.canWriteFolder);
    // The probes leave nothing behind.
    QVERIFY(!FixtureConnection(live()).tableNames().contains(QStringLiteral("test_write")));
    QCOMPARE(QDir(libraryDataFolderPath(library())).entryList(QDir::Files), QStringList { "library.tdb" });

    QVERIFY(QFile::remove(live()));
    access = DatabaseLifecycle::checkDatabaseAccess(library());
    // Without the database file canWriteFolder is false too, although the folder is still there
    // and was writable a moment ago.
    QVERIFY(!access.exists && !access.canRead && !access.canWrite && !access.canWriteFolder);
}

void TestDatabaseSalvage::accessProbeOfReadOnlyDatabase()
{
    QVERIFY(QFile::setPermissions(live(), QFile::ReadOwner | QFile::ReadUser));
    // Root may write whatever the permission bits say, which would make canWrite true. The object
    // must stay in scope until the probe is done.
    const TestSupport::WithoutPermissionOverride asAnyUser;
    QVERIFY2(asAnyUser.active(), "could not drop the permission override of root");
    const DatabaseAccess access = DatabaseLifecycle::checkDatabaseAccess(library());
    QVERIFY(access.exists);
    QVERIFY(access.canRead);
    QVERIFY(!access.canWrite);
}

void TestDatabaseSalvage::prepareRecreationKeepsBackups()
{
    const QString data = libraryDataFolderPath(library());
    // Plants leftovers next to the database from init(). The files hold just an x, since only
    // their names and places matter here.
    for (const QString &path : { live() + QStringLiteral(".salvage"), live() + QStringLiteral(".staged"),
                                 live() + QStringLiteral("-journal"), data + QStringLiteral("/id"),
                                 data + QStringLiteral("/covers/") + comicHash(1) + QStringLiteral(".jpg"),
                                 data + QStringLiteral("/covers/placeholders/key.jpg"),
                                 data + QStringLiteral("/backups/library-20260101-000000-db-10.5.0-manual.tdb"),
                                 data + QStringLiteral("/recovery/library-20260101-000000-000-damaged.tdb") }) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeFile(path, "x"));
    }

    QString message;
    QVERIFY2(DatabaseLifecycle::prepareRecreation(library(), &message), qPrintable(message));
    // Lists folders as well as files, so library.tdb, id and the whole covers tree must be gone,
    // nested placeholders included.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({ "backups", "recovery" }));
    QCOMPARE(QDir(data + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestDatabaseSalvage)
#include "tst_databasesalvage.moc"
