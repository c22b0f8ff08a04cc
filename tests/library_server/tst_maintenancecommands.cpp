/*
 * Runs the library server's maintenance commands in a separate process, against throwaway
 * libraries, and checks exit code, printed lines and what is left on disk. A test builds its
 * library, damages or locks it through the fixtures, calls runServer, then reads the database,
 * covers or backups again to compare. Commands that must refuse are held to a stronger rule: the
 * database file has to be byte for byte what it was before the run. Setup and expectations share
 * one temporary folder, which is replaced before each test function, so the tests do not depend on
 * one another's files.
 */
#include "libraryfixtures.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecyclefixtures.h"
#include "oldlibrarydatabase.h"
#include "serverrun.h"

#include "lifecycle/librarymaintenancelock.h"
#include "protocol/localsocketprotocol.h"
#include "util/librarypaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ServerRun;

namespace {

// Compared verbatim with the last line a command prints when it cannot get the maintenance lock,
// so a change of wording in the program has to be made here too.
const QString lockAdvice = QStringLiteral(
        "Wait for active maintenance to finish, or close the application holding the lock. If maintenance was "
        "interrupted, check that no application is using this library on any computer, then retry with "
        "--remove-stale-lock.");

} // namespace

using LifecycleFixtures::FixtureConnection;

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table of
// rows for its namesake. Adding a test takes a slot declaration here and, where it has rows, a
// matching _data slot.
class TestMaintenanceCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by its name before each test function, and again before each data row.
    void init();

    void repairMendsRowsAndReportsFailuresAndMissingFiles();
    void repairAndRescanWaitForAnotherOwnersLock_data();
    void repairAndRescanWaitForAnotherOwnersLock();
    void rescanPicksUpChangedComicInfo();
    void rescanAndRepairOfMissingFolder_data();
    void rescanAndRepairOfMissingFolder();

    void backupToDestinationAndListBackups();
    void backupOntoLiveDatabaseFails();
    void listBackupsOfLibraryWithoutBackups();

    void restoreRefusedWhileAnotherProgramRuns();
    void restoreOfOlderBackupIsUpgraded();
    void refusedRestoreLeavesBackupsAsTheyWere_data();
    void refusedRestoreLeavesBackupsAsTheyWere();
    void updateOfDatabaseWithoutItsTablesFails_data();
    void updateOfDatabaseWithoutItsTablesFails();

    void repairLibraryDb_data();
    void repairLibraryDb();

    void staleLockOfAnotherComputer_data();
    void staleLockOfAnotherComputer();

private:
    // Only a path: init() does not create the folder, so a test can also start from a library that
    // does not exist yet.
    QString library() const { return m_dir->filePath(QStringLiteral("Comics")); }
    QString database() const { return libraryDbFilePath(library()); }
    // A library of three comics made by the program itself.
    void createLibrary(const QList<QByteArray> &xml = {});
    // Opens a connection for the one query and drops it on return, so that no connection from here
    // stays open while the server process works on the same file.
    QVariant value(const QString &statement) const { return FixtureConnection(database()).value(statement); }

    // Owns the folder of the running test; assigning a new one in init() deletes the previous
    // folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMaintenanceCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestMaintenanceCommands::createLibrary(const QList<QByteArray> &xml)
{
    // Gives c0.cbz, c1.cbz and c2.cbz two pages each and a different third argument, so the three
    // archives are not copies of one another. QList::value() returns an empty array past the end
    // of the list, which lets callers pass fewer than three XML texts.
    for (int i = 0; i < 3; ++i)
        QVERIFY(LibraryFixtures::writeCbz(library() + QStringLiteral("/c%1.cbz").arg(i), 2, i + 1, QSize(60, 90),
                                          xml.value(i)));
    // The list of libraries outlives one test function: a fresh name each time.
    static int created = 0;
    const Run run = runServer({ "create-library", QStringLiteral("Comics %1").arg(++created), library() });
    // Checked at once, with the program's output as the message, because everything a test does
    // later rests on these three rows.
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    QCOMPARE(value("SELECT COUNT(*) FROM comic").toInt(), 3);
}

// Puts one comic into each of the three outcomes: c0.cbz can be mended, c1.cbz fails and c2.cbz is
// missing.
void TestMaintenanceCommands::repairMendsRowsAndReportsFailuresAndMissingFiles()
{
    createLibrary();
    // With every cover gone all three rows want repair, not just c0.cbz, whose page count is
    // cleared below as well.
    const QString covers = libraryCoversFolderPath(library());
    for (const QString &cover : QDir(covers).entryList({ "*.jpg" }, QDir::Files))
        QVERIFY(QFile::remove(covers + QLatin1Char('/') + cover));
    {
        FixtureConnection connection(database());
        QCOMPARE(connection.exec({ "UPDATE comic_info SET numPages = NULL WHERE id = (SELECT comicInfoId FROM comic "
                                   "WHERE fileName = 'c0.cbz')" }),
                 QString());
    }
    // One file unreadable, one gone.
    QVERIFY(LibraryFixtures::writeFile(library() + "/c1.cbz", "not an archive any more"));
    QVERIFY(QFile::remove(library() + "/c2.cbz"));

    const Run run = runServer({ "repair-library", library() });
    QCOMPARE(run.exitCode, 0);
    // Only the failed file is listed by path, relative to the library; c2.cbz appears in the count
    // of missing files but is not named.
    QCOMPARE(run.lines(),
             QStringList({ "Repairing comics...", "Repaired: 1", "Failed: 1", "Missing files: 1", "  /c1.cbz" }));
    // The archive was written with two pages, so 2 can only come from reading the file again after
    // the NULL set above.
    QCOMPARE(value("SELECT numPages FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id WHERE c.fileName = "
                   "'c0.cbz'")
                     .toInt(),
             2);
    // Covers are named after the hash, so the hash is read from the repaired row rather than
    // assumed.
    const QString hash
            = value("SELECT hash FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id WHERE c.fileName = 'c0.cbz'")
                      .toString();
    QVERIFY(QFileInfo::exists(coverPathForComicHash(libraryDataFolderPath(library()), hash)));
    // Nothing of the cover swap is left, and the database was backed up first.
    QCOMPARE(QDir(covers).entryList(QDir::Files), QStringList { hash + ".jpg" });
    QCOMPARE(QDir(libraryDataFolderPath(library()) + "/backups").entryList({ "*before-repair.tdb" }).size(), 1);

    // A second run finds the same two rows still wanting work.
    const Run again = runServer({ "repair-library", library() });
    // mid(1) skips the "Repairing comics..." heading. c0.cbz no longer counts as repaired, which
    // shows that the first run really stored its result.
    QCOMPARE(again.lines().mid(1), QStringList({ "Repaired: 0", "Failed: 1", "Missing files: 1", "  /c1.cbz" }));
}

void TestMaintenanceCommands::repairAndRescanWaitForAnotherOwnersLock_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("errorLineStart");
    QTest::newRow("repair") << "repair-library"
                            << "";
    QTest::newRow("rescan") << "rescan-xml-info"
                            << "XML rescan failed: ";
}

void TestMaintenanceCommands::repairAndRescanWaitForAnotherOwnersLock()
{
    QFETCH(QString, command);
    QFETCH(QString, errorLineStart);
    createLibrary();
    const QByteArray before = LifecycleFixtures::readFile(database());
    // This test process is the other, living owner.
    LibraryMaintenanceLock lock(library());
    QVERIFY(lock.tryLock(false));

    const Run run = runServer({ command, library() });
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.lines();
    // At least three lines are needed for the error at index 1 and the advice at the end to be
    // different lines; it also guards the at(1) below.
    QVERIFY2(lines.size() >= 3, qPrintable(run.out));
    QCOMPARE(lines.last(), lockAdvice);
    QVERIFY2(lines.at(1).startsWith(errorLineStart) && lines.at(1).size() > errorLineStart.size(), qPrintable(run.out));
    // The summary would mean that the repair went ahead in spite of the lock.
    QVERIFY(!run.out.contains("Repaired: "));
    // The rows must be untouched too, since an exit code alone would not show a write made before
    // the lock was tried.
    QCOMPARE(LifecycleFixtures::readFile(database()), before);
}

void TestMaintenanceCommands::rescanPicksUpChangedComicInfo()
{
    // Two texts for three comics: c2.cbz is written without a ComicInfo.xml and serves as the
    // control at the end.
    createLibrary({ LibraryFixtures::comicInfoXml("First", "1"), LibraryFixtures::comicInfoXml("Second", "2") });
    {
        FixtureConnection connection(database());
        // Values the files do not carry must survive the rescan; those they
        // carry replace even an edit by hand.
        QCOMPARE(connection.exec({ "UPDATE comic_info SET writer = 'Kept Writer', title = 'Edited', edited = 1" }),
                 QString());
    }
    QByteArray xml = LibraryFixtures::comicInfoXml("Changed", "5", "Series");
    // Spliced in by hand before the closing tag; the check for type 1 further down depends on it.
    xml.replace("</ComicInfo>", "<Manga>Yes</Manga></ComicInfo>");
    // Same page count, third argument and size as createLibrary() used for c1.cbz, so the XML is
    // what changes in the archive.
    QVERIFY(LibraryFixtures::writeCbz(library() + "/c1.cbz", 2, 2, QSize(60, 90), xml));

    const Run run = runServer({ "rescan-xml-info", library() });
    QCOMPARE(run.exitCode, 0);
    // The count covers every comic looked at, including c2.cbz, which has no XML to read.
    QCOMPARE(run.lines(), QStringList({ "Scanning comics...Done!", "Number of comics processed = 3" }));

    // Reads one comic_info column for a comic file. The two-argument arg() fills both places in
    // one pass; the texts go into the SQL unescaped, so pass only plain column and file names.
    const auto field = [this](const QString &column, const QString &file) {
        return value(QStringLiteral("SELECT ci.%1 FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id WHERE "
                                    "c.fileName = '%2'")
                             .arg(column, file));
    };
    QCOMPARE(field("title", "c1.cbz").toString(), QStringLiteral("Changed"));
    QCOMPARE(field("number", "c1.cbz").toString(), QStringLiteral("5"));
    QCOMPARE(field("series", "c1.cbz").toString(), QStringLiteral("Series"));
    QCOMPARE(field("type", "c1.cbz").toInt(), 1);
    QCOMPARE(field("writer", "c1.cbz").toString(), QStringLiteral("Kept Writer"));
    // The hand edit "Edited" was written to all rows with edited = 1, yet the title in the
    // unchanged c0.cbz wins over it.
    QCOMPARE(field("title", "c0.cbz").toString(), QStringLiteral("First"));
    // Without a ComicInfo.xml nothing changes.
    QCOMPARE(field("title", "c2.cbz").toString(), QStringLiteral("Edited"));
}

void TestMaintenanceCommands::rescanAndRepairOfMissingFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("repair") << "repair-library";
    QTest::newRow("rescan") << "rescan-xml-info";
}

void TestMaintenanceCommands::rescanAndRepairOfMissingFolder()
{
    QFETCH(QString, command);
    // Nothing creates "nowhere", so the command has to stop at the folder check, before any lock
    // or database is involved.
    const Run run = runServer({ command, m_dir->filePath("nowhere") });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(), QStringList { "Directory not found." });

    // A folder without a library database: the worker's failure is printed.
    QVERIFY(QDir().mkpath(library()));
    const Run empty = runServer({ command, library() });
    QCOMPARE(empty.exitCode, 1);
    QVERIFY2(empty.out.contains("failed: "), qPrintable(empty.out));
}

void TestMaintenanceCommands::backupToDestinationAndListBackups()
{
    createLibrary();
    // Deliberately not in its shortest form: "saved/../saved.tdb" comes down to "saved.tdb" in the
    // temporary folder. The "saved" folder is never created, so both the printed path and the file
    // written must follow the cleaned path.
    const QString destination = m_dir->filePath("saved/../saved.tdb");
    const Run run = runServer({ "backup-library", library(), destination });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList { "Backup created: " + QDir::cleanPath(destination) });
    QVERIFY(DatabaseLifecycle::validateDatabase(QDir::cleanPath(destination)));
    QCOMPARE(FixtureConnection(QDir::cleanPath(destination)).value("SELECT COUNT(*) FROM comic").toInt(), 3);

    const QString backups = libraryDataFolderPath(library()) + "/backups";
    // Listed out of order and with both kinds mixed, so neither the order of creation nor sorting
    // by kind gives the expected result. Their content is just "x": the listing goes by name and
    // does not need a readable database.
    const QStringList names { "library-20260101-000000-db-10.5.0-auto-update.tdb",
                              "library-20260301-000000-db-10.5.0-auto-update.tdb",
                              "library-20260201-000000-db-10.5.0-manual.tdb" };
    for (const QString &name : names)
        QVERIFY(LibraryFixtures::writeFile(backups + "/" + name, "x"));
    // Neither a file with another ending nor a folder whose name ends in .tdb may turn up in the
    // list.
    QVERIFY(LibraryFixtures::writeFile(backups + "/notes.txt", "x"));
    QVERIFY(QDir().mkpath(backups + "/library-folder.tdb"));

    const Run list = runServer({ "list-backups", library() });
    QCOMPARE(list.exitCode, 0);
    // Descending file names: the stamp leads, so newest first whatever the kind.
    const QStringList expected { names.at(1), names.at(2), names.at(0) };
    QStringList lines;
    // Each printed line is the file name, a tab and the absolute path.
    for (const QString &name : expected)
        lines << name + "\t" + QFileInfo(backups + "/" + name).absoluteFilePath();
    QCOMPARE(list.lines(), lines);
}

// Source and destination are the same file here, so the copy must be refused before the
// destination is replaced.
void TestMaintenanceCommands::backupOntoLiveDatabaseFails()
{
    createLibrary();
    const QByteArray before = LifecycleFixtures::readFile(database());
    const Run run = runServer({ "backup-library", library(), database() });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines().size(), 1);
    // "Backup failed: " is 15 characters long, so more than 15 after trimming means that a reason
    // follows it.
    QVERIFY2(run.out.startsWith("Backup failed: ") && run.out.trimmed().size() > 15, qPrintable(run.out));
    QCOMPARE(LifecycleFixtures::readFile(database()), before);
}

void TestMaintenanceCommands::listBackupsOfLibraryWithoutBackups()
{
    // An existing folder without backups and a path that does not exist give the same answer:
    // success and no output at all. Creating the library folder again on the second pass changes
    // nothing.
    for (const QString &path : QStringList { library(), m_dir->filePath("nowhere") }) {
        QDir().mkpath(library());
        const Run run = runServer({ "list-backups", path });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString());
    }
}

void TestMaintenanceCommands::restoreRefusedWhileAnotherProgramRuns()
{
    createLibrary();
    QVERIFY(runServer({ "backup-library", library(), m_dir->filePath("b.tdb") }).exitCode == 0);
    const QByteArray before = LifecycleFixtures::readFile(database());

    // Clears a socket left behind by a crashed process, which on Unix would make listen() fail.
    // The test then takes the name itself and so looks like a running program to the restore.
    QLocalServer::removeServer(Tessary::localServerName());
    QLocalServer other;
    QVERIFY(other.listen(Tessary::localServerName()));
    const Run run = runServer({ "restore-library", library(), m_dir->filePath("b.tdb") });
    other.close();
    // Exit code 3 marks a refusal because something else is in the way, apart from the 1 of a
    // restore that was tried and failed.
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.lines(),
             QStringList { "Restore failed: stop TessaryLibraryServer and other Tessary applications first." });
    QCOMPARE(LifecycleFixtures::readFile(database()), before);
}

void TestMaintenanceCommands::restoreOfOlderBackupIsUpgraded()
{
    createLibrary();
    const QString backup = m_dir->filePath("old.tdb");
    QCOMPARE(LifecycleFixtures::buildOldDatabase(backup, QStringLiteral("9.16.0")), QString());

    const Run run = runServer({ "restore-library", library(), backup });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList { "Database restored (version 10.5.0)" });
    QCOMPARE(DatabaseLifecycle::checkValidDB(database()), QStringLiteral("10.5.0"));
    // The old database brings four comics where the library had three, so the count proves that
    // the rows came from the backup.
    QCOMPARE(value("SELECT COUNT(*) FROM comic").toInt(), 4);

    // A file that is no library database is refused and changes nothing.
    const QByteArray before = LifecycleFixtures::readFile(database());
    QVERIFY(LibraryFixtures::writeFile(m_dir->filePath("junk.tdb"), "junk"));
    const Run junk = runServer({ "restore-library", library(), m_dir->filePath("junk.tdb") });
    QCOMPARE(junk.exitCode, 1);
    QVERIFY2(junk.out.startsWith("Restore failed: "), qPrintable(junk.out));
    QCOMPARE(LifecycleFixtures::readFile(database()), before);

    // Nor is a backup that brings a trigger of its own under a reserved name.
    const QString doctored = m_dir->filePath("doctored.tdb");
    QVERIFY(QFile::copy(backup, doctored));
    QCOMPARE(FixtureConnection(doctored).exec(
                     { "PRAGMA writable_schema = ON",
                       "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('trigger', "
                       "'sqlite_evil', 'comic_info', 0, 'CREATE TRIGGER sqlite_evil AFTER UPDATE ON comic_info BEGIN "
                       "DELETE FROM comic; END')",
                       "PRAGMA writable_schema = OFF" }),
             QString());
    const Run evil = runServer({ "restore-library", library(), doctored });
    QCOMPARE(evil.exitCode, 1);
    // The message must name the trigger, so that a failure for some other reason does not pass the
    // test.
    QVERIFY2(evil.out.startsWith("Restore failed: ") && evil.out.contains("\"sqlite_evil\""), qPrintable(evil.out));
    QCOMPARE(LifecycleFixtures::readFile(database()), before);

    // With the follow-up update: the restored rows meet the files on disk.
    const Run updated = runServer({ "restore-library", "--update-library", library(), backup });
    QCOMPARE(updated.exitCode, 0);
    QVERIFY2(updated.out.startsWith("Database restored (version 10.5.0)\nProcessing comics"), qPrintable(updated.out));
    QCOMPARE(value("SELECT COUNT(*) FROM comic").toInt(), 3);
}

void TestMaintenanceCommands::refusedRestoreLeavesBackupsAsTheyWere_data()
{
    // "change" is the SQL that spoils a good backup, "named" the text the refusal must contain to
    // show it found that very fault.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    QTest::newRow("without comic") << "DROP TABLE comic"
                                   << "\"comic\"";
    QTest::newRow("claiming 7.0.0") << "UPDATE db_info SET version = '7.0.0'"
                                    << "7.0.0";
}

void TestMaintenanceCommands::refusedRestoreLeavesBackupsAsTheyWere()
{
    QFETCH(QString, change);
    QFETCH(QString, named);
    createLibrary();
    const QString backup = m_dir->filePath("b.tdb");
    QVERIFY(runServer({ "backup-library", library(), backup }).exitCode == 0);
    // Spoiled only after the program has written it, so the backup differs from an acceptable one
    // in this single point.
    QCOMPARE(FixtureConnection(backup).exec({ change }), QString());
    // Three earlier restores left their before-restore backups.
    const QDir backups(libraryDataFolderPath(library()) + QStringLiteral("/backups"));
    QVERIFY(QDir().mkpath(backups.path()));
    // QFile::copy() does not create folders, hence the mkpath() above. Day 1 gives
    // library-20260101-120000-db-10.5.0-before-restore.tdb, and so on up to day 3.
    for (int day = 1; day <= 3; ++day)
        QVERIFY(QFile::copy(
                database(),
                backups.filePath(QStringLiteral("library-2026010%1-120000-db-10.5.0-before-restore.tdb").arg(day))));
    // Maps each file name to the hash of its content, hidden files included, so that an added,
    // removed, renamed or rewritten backup all make the maps differ. Hex text keeps a mismatch
    // readable.
    const auto content = [&backups] {
        QMap<QString, QByteArray> files;
        for (const QString &name : backups.entryList(QDir::Files | QDir::Hidden))
            files.insert(name,
                         QCryptographicHash::hash(LifecycleFixtures::readFile(backups.filePath(name)),
                                                  QCryptographicHash::Sha256)
                                 .toHex());
        return files;
    };
    const QMap<QString, QByteArray> backupsBefore = content();
    const QByteArray before = LifecycleFixtures::readFile(database());

    // Repeated because the harm would add up: a refused restore that saved its own copy and
    // dropped the oldest would push out one earlier backup per attempt. Comparing inside the loop
    // shows at which attempt it happens.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Run run = runServer({ "restore-library", library(), backup });
        QCOMPARE(content(), backupsBefore);
        QCOMPARE(LifecycleFixtures::readFile(database()), before);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith("Restore failed: ") && run.out.contains(named), qPrintable(run.out));
    }
}

void TestMaintenanceCommands::updateOfDatabaseWithoutItsTablesFails_data()
{
    // An empty "change" stands for truncating the database file rather than for SQL. The %1 in
    // each message is filled with the database path when it is compared.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tables") << QString()
                               << QStringLiteral("The library database has no tables: %1. Its creation did not "
                                                 "finish; recreate the library (or restore a backup) before updating.");
    // Only the table is dropped, but SQLite drops a table's triggers along with it, so the message
    // has to report both as lacking.
    QTest::newRow("without comic") << "DROP TABLE comic"
                                   << QStringLiteral("The library database lacks the table \"comic\" and the trigger "
                                                     "\"comic_delete_last_known_file\" of a library database of "
                                                     "version 10.5.0: %1. Restore a backup or recreate the library "
                                                     "before updating.");
}

// An update over a database without the tables it writes to would store
// nothing and report success.
void TestMaintenanceCommands::updateOfDatabaseWithoutItsTablesFails()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    createLibrary();
    if (change.isEmpty())
        QVERIFY(LibraryFixtures::writeFile(database(), QByteArray()));
    else
        QCOMPARE(FixtureConnection(database()).exec({ change }), QString());
    const QByteArray before = LifecycleFixtures::readFile(database());

    const Run run = runServer({ "update-library", library() });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("Error updating library! " + message.arg(database())), qPrintable(run.out));
    QVERIFY2(run.lines().constLast() == "Failed.", qPrintable(run.out));
    // The update must give up before it writes: a file truncated to nothing has to stay empty and
    // not be given new tables.
    QCOMPARE(LifecycleFixtures::readFile(database()), before);
}

void TestMaintenanceCommands::repairLibraryDb_data()
{
    // "firstLine" is matched as a prefix, which lets the schema row leave the reason open.
    // "preserved" tells whether a copy of the damaged file is expected; only the undamaged
    // database goes without one.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<bool>("preserved");
    QTest::newRow("valid") << "none" << 0 << "Library database is already valid." << false;
    QTest::newRow("index") << "index" << 0 << "Library database repaired by rebuilding its indexes." << true;
    QTest::newRow("free list") << "freelist" << 0 << "Library database repaired by rebuilding it." << true;
    QTest::newRow("table page") << "page" << 0 << "Library database repaired by rebuilding it." << true;
    QTest::newRow("schema") << "schema" << 1 << "Repair failed: " << true;
}

void TestMaintenanceCommands::repairLibraryDb()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QFETCH(bool, preserved);
    using namespace LifecycleFixtures;
    // Builds the database through the fixtures, without comic files: this command is tested on the
    // database alone.
    QVERIFY(createLibraryDatabase(library()));
    QCOMPARE(addComics(database(), 40), QString());

    if (damage == "index") {
        QVERIFY(damageHashIndex(database()));
    } else if (damage == "freelist") {
        {
            // Makes free pages to lose. Each synopsis is 3000 characters, as hex() doubles the
            // 1500 random bytes; the 40 rows are doubled with spare ones, and deleting those
            // releases their pages. The braces close the connection before the file is patched
            // underneath it.
            FixtureConnection connection(database());
            QCOMPARE(connection.exec({ "UPDATE comic_info SET synopsis = hex(randomblob(1500))",
                                       "INSERT INTO comic_info (title, hash, synopsis) SELECT 'spare', 'spare' || id, "
                                       "hex(randomblob(1500)) FROM comic_info",
                                       "DELETE FROM comic_info WHERE title = 'spare'" }),
                     QString());
        }
        // In the SQLite file header the 8 bytes from offset 32 hold the first free-list page and
        // the number of free pages. Zeroing them leaves the released pages belonging to nothing,
        // while the rows stay readable.
        QVERIFY(patchPage(database(), 1, 32, QByteArray(8, '\0')));
    } else if (damage == "page") {
        const int page = rootPage(database(), "comic_info");
        // Page 1 holds the file header and the schema, so a table's root must lie beyond it; a
        // smaller number means the lookup failed.
        QVERIFY(page > 1);
        QVERIFY(patchPage(database(), page, 0, QByteArray(pageSize(database()), '\xff')));
    } else if (damage == "schema") {
        // Starts after the 100-byte file header, so the file still looks like an SQLite database
        // but its schema cannot be read. Nothing can be rebuilt from that, hence the failure
        // expected in this row.
        QVERIFY(patchPage(database(), 1, 100, QByteArray(pageSize(database()) - 100, '\xff')));
    }

    const Run run = runServer({ "repair-library-db", library() });
    QCOMPARE(run.exitCode, exitCode);
    QStringList lines = run.lines();
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith(firstLine), qPrintable(run.out));
    // A table page that cannot be read costs its rows, and says so.
    if (damage == "page") {
        // Only a comic_info page was overwritten, yet the comic rows are reported too: each points
        // to its comic_info row through comicInfoId.
        QCOMPARE(lines.value(1),
                 QStringLiteral("Rows that could not be read were left out: comic_info 40 rows, comic 40 rows"));
        // Taken out so that the line about the preserved original is at index 1 in every case.
        lines.removeAt(1);
    }
    // Compared with the flag rather than just verified, so the line must also be absent when
    // nothing was damaged.
    QCOMPARE(lines.size() > 1 && lines.at(1).startsWith("The damaged original was preserved at: "), preserved);
    // The path is whatever follows the prefix, and the file has to exist there: being told of a
    // copy is not enough.
    if (preserved)
        QVERIFY(QFileInfo::exists(lines.at(1).mid(QStringLiteral("The damaged original was preserved at: ").size())));
    if (exitCode == 0)
        QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    else
        QCOMPARE(lines.last(),
                 QStringLiteral("You can restore a backup with restore-library or recreate the library."));
}

void TestMaintenanceCommands::staleLockOfAnotherComputer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("busyExitCode");
    // Without the lock the command must go on to its ordinary work, which the start of its output
    // shows. The busy exit code differs by command: 1 for repair-library and rescan-xml-info, 3
    // for the two that may replace the database file.
    QTest::addColumn<QString>("recoveredStart");
    QTest::newRow("repair-library") << "repair-library" << 1 << "Repairing comics";
    QTest::newRow("rescan-xml-info") << "rescan-xml-info" << 1 << "Scanning comics";
    QTest::newRow("restore-library") << "restore-library" << 3 << "Database restored (version 10.5.0)";
    QTest::newRow("repair-library-db") << "repair-library-db" << 3 << "Library database is already valid.";
}

void TestMaintenanceCommands::staleLockOfAnotherComputer()
{
    QFETCH(QString, command);
    QFETCH(int, busyExitCode);
    QFETCH(QString, recoveredStart);
    createLibrary();
    const QString backup = m_dir->filePath("b.tdb");
    // Taken before the lock file is written, so this run does not meet the lock. Only
    // restore-library uses the backup.
    QCOMPARE(runServer({ "backup-library", library(), backup }).exitCode, 0);
    const QString lockFile = libraryDataFolderPath(library()) + "/maintenance.lock";
    // Left by a run on another computer that never released it.
    QVERIFY(LibraryFixtures::writeFile(lockFile, "4242\nTessaryLibraryServer\nother-host.invalid\n"));
    const QByteArray before = LifecycleFixtures::readFile(database());

    QStringList arguments { command, library() };
    if (command == "restore-library")
        arguments << backup;
    const Run busy = runServer(arguments);
    QCOMPARE(busy.exitCode, busyExitCode);
    QCOMPARE(LifecycleFixtures::readFile(database()), before);
    // A refused run must leave the lock file in place; removing it is left to the explicit option.
    QVERIFY(QFileInfo::exists(lockFile));

    // Appends the option to the same list, so the second run differs from the first in nothing
    // else.
    const Run recovered = runServer(arguments << "--remove-stale-lock");
    QVERIFY2(recovered.exitCode == 0 && recovered.out.startsWith(recoveredStart), qPrintable(recovered.out));
    // Checks both that the old lock was removed and that the run released the one it took itself.
    QVERIFY(!QFileInfo::exists(lockFile));
}

// The guiless main sets up a QCoreApplication, so no display is needed. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMaintenanceCommands)
#include "tst_maintenancecommands.moc"
