/*
 * Runs DatabaseLifecycle::updateToCurrentVersion() on databases of several versions and checks
 * that their tables and columns end up like those of a newly created one. init() creates that
 * reference and records its names in the m_fresh members, while the library under test starts with
 * an empty data folder that the tests fill as needed. Successful upgrades leave a backup named
 * after the version they started from; the failing cases check that version, columns or bytes are
 * as before. Blocks and temporaries end a FixtureConnection before the upgrade opens the same
 * file. compareVersions() and checkValidDB() are tested on their own first.
 */
#include "lifecyclefixtures.h"
#include "lifecycle/databaselifecycle.h"
#include "oldlibrarydatabase.h"

#include "lifecycle/backupnaming.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace LifecycleFixtures;


class TestDatabaseUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void compareVersions_data();
    void compareVersions();
    void checkValidDB();

    void upgradeOldDatabase_data();
    void upgradeOldDatabase();
    void fromVersion913RunsOnlyLaterSteps();
    void currentDatabaseGetsBackupOnly();
    void missingVersionRowRollsBack();
    void newerDatabaseKeepsItsVersion();
    void failedStepRollsBackEverything();
    void damagedDatabaseIsNeverTouched();
    void interruptedRestoreRecoveredFirst();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("library")); }
    QString live() const { return libraryDbFilePath(library()); }
    // A missing backups folder gives an empty list, read by the tests as no backup taken.
    // entryList() sorts by name, and since the names carry the date, that is also oldest first.
    QStringList backups() const
    {
        return QDir(libraryDataFolderPath(library()) + QStringLiteral("/backups")).entryList(QDir::Files);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept in table order, unlike the folder columns, so comparing it also checks that an upgrade
    // leaves the comic_info columns in the order of a new database.
    QStringList m_freshComicInfoColumns;
    QStringList m_freshFolderColumns;
    QStringList m_freshTables;
};

void TestDatabaseUpgrade::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(libraryDataFolderPath(library())));

    // The reference lies beside library(), not in it, so it is never taken for the database under
    // test.
    const QString fresh = m_dir->filePath(QStringLiteral("fresh"));
    QVERIFY(createLibraryDatabase(fresh));
    FixtureConnection connection(libraryDbFilePath(fresh));
    m_freshComicInfoColumns = connection.columnNames(QStringLiteral("comic_info"));
    m_freshFolderColumns = connection.columnNames(QStringLiteral("folder"));
    // Sorted because ALTER TABLE puts an added column at the end, so an upgraded folder table may
    // hold the same columns in another order.
    m_freshFolderColumns.sort();
    m_freshTables = connection.tableNames();
}

void TestDatabaseUpgrade::compareVersions_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("result");

    // A missing part is not the same as 0: 10.5 is below 10.5.0, while the x in 7.0.x does count
    // as 0.
    QTest::newRow("shorter is lower") << "10.5" << "10.5.0" << -1;
    // As text 9.14.0 would come before 9.5.0, because 1 sorts before 5; as numbers 14 is above 5.
    QTest::newRow("numeric, not text order") << "9.14.0" << "9.5.0" << 1;
    QTest::newRow("non-number part is 0") << "7.0.x" << "7.0.0" << 0;
    QTest::newRow("empty is lowest") << "" << "7.0.0" << -1;
    QTest::newRow("equal") << "10.5.0" << "10.5.0" << 0;
    QTest::newRow("newer") << "10.6.0" << "10.5.0" << 1;
    QTest::newRow("longer is higher") << "10.5.0.1" << "10.5.0" << 1;
}

void TestDatabaseUpgrade::compareVersions()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, result);
    QCOMPARE(DatabaseLifecycle::compareVersions(first, second), result);
    // Swapping the arguments must flip the sign, so each row tests both directions: 10.6.0 against
    // 10.5.0 gives 1, and the other way round -1.
    QCOMPARE(DatabaseLifecycle::compareVersions(second, first), -result);
}

void TestDatabaseUpgrade::checkValidDB()
{
    // A missing database has an empty version, and asking for it must not create the file, as
    // opening the path with SQLite could.
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QString());
    QVERIFY(!QFileInfo::exists(live()));
    QCOMPARE(buildOldDatabase(live(), QStringLiteral("9.12.0")), QString());
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QStringLiteral("9.12.0"));
    // Qt keeps named connections in a registry for the whole process. An empty list shows that
    // checkValidDB() and the fixture both removed theirs.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestDatabaseUpgrade::upgradeOldDatabase_data()
{
    QTest::addColumn<QString>("version");
    // The versions lie around the limits used in the test: the two 7.0 ones have no lists, ratios
    // or manga flag, and 9.12.0 has all three. 9.13.0 has a test of its own, because the number
    // step has already run there.
    QTest::newRow("7.0.0") << "7.0.0";
    QTest::newRow("7.0.3") << "7.0.3";
    QTest::newRow("8.0.0") << "8.0.0";
    QTest::newRow("9.5.0") << "9.5.0";
    QTest::newRow("9.12.0") << "9.12.0";
}

void TestDatabaseUpgrade::upgradeOldDatabase()
{
    QFETCH(QString, version);
    QCOMPARE(buildOldDatabase(live(), version), QString());
    // These tell which data the old database already holds, and so what to expect afterwards. For
    // 9.5.0 the lists and ratios are there but not the manga flag, as 9.5.0 is below 9.8.0.
    const bool hadLists = DatabaseLifecycle::compareVersions(version, "8.0.0") >= 0;
    const bool hadManga = DatabaseLifecycle::compareVersions(version, "9.8.0") >= 0;
    const bool hadRatios = DatabaseLifecycle::compareVersions(version, "9.5.0") >= 0;

    // One cover on disk (200 by 100); the others are missing.
    QVERIFY(QDir().mkpath(libraryCoversFolderPath(library())));
    // Width over height is 200 / 100 = 2, the ratio expected for comic 1 below; the comics without
    // a cover file get 1. The cover must be on disk before the upgrade, which takes the ratio from
    // it.
    QImage cover(200, 100, QImage::Format_RGB32);
    cover.fill(Qt::darkBlue);
    QVERIFY(cover.save(comicCoverPath(library(), comicHash(1)), "JPG"));

    QVERIFY(DatabaseLifecycle::updateToCurrentVersion(library()));

    QCOMPARE(backups().size(), 1);
    // The name carries the version before the upgrade, so 7.0.3 gives a backup ending in
    // -db-7.0.3-before-upgrade.tdb.
    QVERIFY(backups().constFirst().endsWith(QStringLiteral("-db-%1-before-upgrade.tdb").arg(version)));
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QStringLiteral("10.5.0"));
    QVERIFY(DatabaseLifecycle::validateDatabase(live()));

    FixtureConnection connection(live());
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), m_freshComicInfoColumns);
    QStringList folderColumns = connection.columnNames(QStringLiteral("folder"));
    folderColumns.sort();
    QCOMPARE(folderColumns, m_freshFolderColumns);
    QCOMPARE(connection.tableNames(), m_freshTables);
    // SQLite cannot change the declared type of a column with ALTER TABLE, so REAL here shows that
    // comic_info was built anew.
    QCOMPARE(connection.value("SELECT type FROM pragma_table_info('comic_info') WHERE name = 'rating'").toString(),
             QStringLiteral("REAL"));
    QCOMPARE(connection.value("PRAGMA foreign_key_check").toString(), QString());

    // Bis issues moved to the half number only where the number is a number.
    QCOMPARE(connection.column("SELECT number FROM comic_info ORDER BY id"),
             QStringList({ "5.5", "Annual", "12A", "7" }));
    // A set manga flag becomes type 1, for comic 1 here and folder 3 in the next check. Databases
    // older than 9.8.0 have no flag to carry over, so their types are 0.
    QCOMPARE(connection.column("SELECT type FROM comic_info ORDER BY id"),
             QStringList({ hadManga ? "1" : "0", "0", "0", "0" }));
    QCOMPARE(connection.column("SELECT type FROM folder ORDER BY id"),
             QStringList({ "0", "0", hadManga ? "1" : "0" }));
    QCOMPARE(connection.column("SELECT read FROM comic_info ORDER BY id"), QStringList({ "0", "1", "0", "0" }));
    QCOMPARE(connection.column("SELECT fileName FROM comic ORDER BY id"),
             QStringList({ "c1.cbz", "c2.cbz", "c3.cbz", "c4.cbz" }));

    // From 9.5.0 on the database brings its own ratios, so these values are expected only where
    // the upgrade had to compute them.
    if (!hadRatios) {
        QCOMPARE(connection.column("SELECT coverSizeRatio FROM comic_info ORDER BY id"),
                 QStringList({ "2", "1", "1", "1" }));
        // The child information the folder views show was computed.
        QCOMPARE(connection.column("SELECT numChildren || ':' || firstChildHash FROM folder WHERE id > 1 ORDER BY id"),
                 QStringList({ QStringLiteral("4:") + comicHash(1), QStringLiteral("1:") + comicHash(4) }));
    }

    // Entries are numbered from 0 without gaps, in the order they had, and the one with a NULL
    // ordering goes last.
    if (hadLists) {
        // Orderings 5, NULL and 2 become 1, 2 and 0.
        QCOMPARE(connection.column("SELECT comic_info_id || ':' || ordering FROM reading_list_entry ORDER BY "
                                   "ordering"),
                 QStringList({ "3:0", "1:1", "2:2" }));
        QCOMPARE(connection.column("SELECT comic_info_id || ':' || ordering FROM label_entry"), QStringList { "4:0" });
        QCOMPARE(connection.value("SELECT comic_id FROM comic_default_reading_list").toInt(), 1);
    }
    // Stands outside the condition above because databases that had no lists get the ordering
    // indexes as well.
    QCOMPARE(connection.column("SELECT name FROM sqlite_master WHERE name LIKE '%ordering_index' ORDER BY name"),
             QStringList({ "label_entry_ordering_index", "label_ordering_index", "reading_list_entry_ordering_index" }));
    QCOMPARE(connection.column("SELECT name FROM sqlite_master WHERE name LIKE '%parent_id_index' ORDER BY name"),
             QStringList({ "comic_parent_id_index", "folder_parent_id_index" }));
    // The one connection left is this test's own, so the upgrade has removed whatever it opened.
    QVERIFY(QSqlDatabase::connectionNames().size() == 1);
}

// Running a step twice would change data that is already right: the first comic's number would go
// from 5 to 5.5, as it does for the older versions above.
void TestDatabaseUpgrade::fromVersion913RunsOnlyLaterSteps()
{
    QCOMPARE(buildOldDatabase(live(), QStringLiteral("9.13.0")), QString());
    QVERIFY(DatabaseLifecycle::updateToCurrentVersion(library()));

    FixtureConnection connection(live());
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), m_freshComicInfoColumns);
    // The 9.13.0 step already ran in that program: the number and the
    // reading type stay as they were.
    QCOMPARE(connection.column("SELECT number FROM comic_info ORDER BY id"),
             QStringList({ "5", "Annual", "12A", "7" }));
    QCOMPARE(connection.column("SELECT type FROM comic_info ORDER BY id"), QStringList({ "0", "0", "0", "0" }));
    // The lists are carried over by a step after 9.13.0, so their three entries must still arrive
    // in the new table.
    QCOMPARE(connection.value("SELECT COUNT(*) FROM reading_list_entry").toInt(), 3);
}

// A database at the current version is not skipped: it still gets its backup, and the missing
// parent indexes are put back although no version step applies.
void TestDatabaseUpgrade::currentDatabaseGetsBackupOnly()
{
    QVERIFY(createLibraryDatabase(library()));
    QCOMPARE(addComics(live(), 2), QString());
    // As a database of this version made before the parent indexes existed.
    QCOMPARE(FixtureConnection(live()).exec({ QStringLiteral("DROP INDEX comic_parent_id_index"),
                                             QStringLiteral("DROP INDEX folder_parent_id_index") }),
             QString());
    QVERIFY(DatabaseLifecycle::updateToCurrentVersion(library()));
    QCOMPARE(backups().size(), 1);
    QVERIFY(backups().constFirst().endsWith(QStringLiteral("-db-10.5.0-before-upgrade.tdb")));
    FixtureConnection connection(live());
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), m_freshComicInfoColumns);
    QCOMPARE(connection.value("SELECT COUNT(*) FROM comic").toInt(), 2);
    QCOMPARE(connection.value("SELECT version FROM db_info").toString(), QStringLiteral("10.5.0"));
    QCOMPARE(connection.column("SELECT name FROM sqlite_master WHERE name LIKE '%parent_id_index' ORDER BY name"),
             QStringList({ "comic_parent_id_index", "folder_parent_id_index" }));
}

// The number of the version decides which steps are due, so a database without one is refused as a
// whole.
void TestDatabaseUpgrade::missingVersionRowRollsBack()
{
    QCOMPARE(buildOldDatabase(live(), QStringLiteral("9.13.0")), QString());
    QStringList before;
    {
        FixtureConnection connection(live());
        QCOMPARE(connection.exec({ "DELETE FROM db_info" }), QString());
        // Read while the connection is still open and before the upgrade, as the state that must
        // be found again afterwards.
        before = connection.columnNames(QStringLiteral("comic_info"));
    }
    // Such a database does not validate, so no backup and no change.
    QVERIFY(!DatabaseLifecycle::validateDatabase(live()));
    QVERIFY(!DatabaseLifecycle::updateToCurrentVersion(library()));
    FixtureConnection connection(live());
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), before);
    // A 9.13.0 database keeps its entries in comic_reading_list, so the absence of
    // reading_list_entry shows that the later steps did not run.
    QVERIFY(!connection.tableNames().contains(QStringLiteral("reading_list_entry")));
}

void TestDatabaseUpgrade::newerDatabaseKeepsItsVersion()
{
    QVERIFY(createLibraryDatabase(library()));
    // Three earlier upgrade backups: a fourth would prune the oldest.
    const QString backupsFolder = libraryDataFolderPath(library()) + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(backupsFolder));
    const QStringList earlier { QStringLiteral("library-20250101-100000-db-10.5.0-before-upgrade.tdb"),
                                QStringLiteral("library-20250201-100000-db-10.5.0-before-upgrade.tdb"),
                                QStringLiteral("library-20250301-100000-db-10.5.0-before-upgrade.tdb") };
    // Copied while the database is still at 10.5.0, so the content fits the version in the names.
    // The names are in date order, which lets the list be compared directly with backups() at the
    // end.
    for (const QString &name : earlier)
        QVERIFY(QFile::copy(live(), backupsFolder + QLatin1Char('/') + name));
    // One step above 10.5.0, the version the upgrade leads to, so the database counts as newer and
    // must be refused.
    QCOMPARE(FixtureConnection(live()).exec({ "UPDATE db_info SET version = '10.6.0'" }), QString());
    QVERIFY(!DatabaseLifecycle::updateToCurrentVersion(library()));
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QStringLiteral("10.6.0"));
    // Refused before anything was written or pruned.
    QCOMPARE(backups(), earlier);
}

void TestDatabaseUpgrade::failedStepRollsBackEverything()
{
    QCOMPARE(buildOldDatabase(live(), QStringLiteral("9.13.0")), QString());
    QStringList before;
    {
        // A column the 9.16.0 step will try to add again.
        FixtureConnection connection(live());
        // SQLite refuses a second column of the same name, so the 9.16.0 step fails after the
        // 9.14.0 step has already rebuilt the table. That gives the rollback earlier work to undo.
        QCOMPARE(connection.exec({ "ALTER TABLE comic_info ADD COLUMN usesExternalCover BOOLEAN" }), QString());
        before = connection.columnNames(QStringLiteral("comic_info"));
    }
    QVERIFY(!DatabaseLifecycle::updateToCurrentVersion(library()));

    FixtureConnection connection(live());
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), before);
    // The 9.14.0 rebuild is undone too: rating is still declared INTEGER.
    QCOMPARE(connection.value("SELECT type FROM pragma_table_info('comic_info') WHERE name = 'rating'").toString(),
             QStringLiteral("INTEGER"));
    // The old list table is back and the new one gone, so changes to the schema are rolled back
    // along with the rows.
    QVERIFY(connection.tableNames().contains(QStringLiteral("comic_reading_list")));
    QVERIFY(!connection.tableNames().contains(QStringLiteral("reading_list_entry")));
    QCOMPARE(connection.value("SELECT version FROM db_info").toString(), QStringLiteral("9.13.0"));
    QCOMPARE(connection.value("SELECT COUNT(*) FROM comic_reading_list").toInt(), 3);
    // The backup taken first stays.
    QCOMPARE(backups().size(), 1);
}

void TestDatabaseUpgrade::damagedDatabaseIsNeverTouched()
{
    QVERIFY(createLibraryDatabase(library()));
    QCOMPARE(addComics(live(), 3), QString());
    QVERIFY(damageHashIndex(live()));
    const QByteArray before = readFile(live());
    QVERIFY(!DatabaseLifecycle::updateToCurrentVersion(library()));
    QCOMPARE(readFile(live()), before);
    // Validation comes before the backup: a damaged database must not take a place among the good
    // ones.
    QCOMPARE(backups(), QStringList());
}

void TestDatabaseUpgrade::interruptedRestoreRecoveredFirst()
{
    QCOMPARE(buildOldDatabase(live(), QStringLiteral("9.12.0")), QString());
    // A restore died after moving this database aside.
    QVERIFY(DatabaseLifecycle::moveDatabaseFiles(live(), live() + QStringLiteral(".rollback")));
    QVERIFY(DatabaseLifecycle::writeRestoreMarker(live() + QStringLiteral(".restore"), true,
                                                   QStringLiteral("original-moved")));
    // First the marker leads to the moved database being put back, then that database is upgraded.
    // The four comics counted below show that it is the old one and not an empty new one.
    QVERIFY(DatabaseLifecycle::updateToCurrentVersion(library()));
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QStringLiteral("10.5.0"));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".rollback")));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".restore")));
    QCOMPARE(FixtureConnection(live()).value("SELECT COUNT(*) FROM comic").toInt(), 4);
}

// A QCoreApplication is enough, since the QImage used for the cover needs no window system.
QTEST_GUILESS_MAIN(TestDatabaseUpgrade)
#include "tst_databaseupgrade.moc"
