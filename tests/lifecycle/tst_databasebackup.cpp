/*
 * Exercises database validation, copying, backups and the pruning of old backups on a real library
 * in a temporary folder. Time comes from a settable clock, so backup names and age rules can be
 * checked exactly. The crash tests start this same binary as a second process, kill it at
 * different moments and check what is left on disk. For that reason the program has its own
 * main(), which either takes backups or runs the tests. Locks are taken directly with flock to
 * play the part of a backup still under way.
 */
#include "lifecyclefixtures.h"

#include "lifecycle/backupnaming.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/lifecycleclock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace LifecycleFixtures;
using Kind = DatabaseLifecycle::BackupKind;

// The slots share a temporary folder and the clock value m_now. init() sets both anew for each
// test and each data row, and cleanup() takes the clock away again.
class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void validateDatabase_data();
    void validateDatabase();
    void copyIntoFolderWithQuote();

    void automaticNameAndSameSecondCounter();
    void skipRules_data();
    void skipRules();
    void pruneKeepsNewestThree();
    void pruneKeepsRestoredBackup();
    void pruneAutoUpdateByAge();

    void destinationIsLiveDatabase_data();
    void destinationIsLiveDatabase();
    void destinationReplacedAndNeverPruned();
    void failedReplacementLeavesNoTemporaryFile();
    void damagedLiveDatabaseBlocksEveryKind_data();
    void damagedLiveDatabaseBlocksEveryKind();
    void leftoverOfInterruptedBackupIsNoBackup();
    void versionNeverLeavesTheBackupsFolder();
    void backupKilledAtAnyMoment();
    void backupToDestinationKilledAtAnyMoment();
    void onlyLeftoversOfDeadBackupsAreRemoved();

private:
    // The name contains a space, so every path built from it is tested with one.
    QString library() const { return m_dir->filePath(QStringLiteral("My Library")); }
    QString live() const { return libraryDbFilePath(library()); }
    QString backupsFolder() const { return libraryDataFolderPath(library()) + QStringLiteral("/backups"); }
    QStringList backupNames() const
    {
        // The time stamp leads the name, so reversed name order puts newer backups first. Hidden
        // files such as the lock file are not listed, but leftover temporary copies are.
        return QDir(backupsFolder()).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    }
    // An automatic backup file as an earlier run would have left it.
    void plantBackup(const QDateTime &when, Kind kind)
    {
        // A failed check in this helper returns only from the helper. The test is marked as failed
        // but its remaining lines still run.
        QVERIFY(QDir().mkpath(backupsFolder()));
        const QString name = QStringLiteral("library-%1-db-10.5.0-%2.tdb")
                                     .arg(when.toString(QLatin1String(backupTimestampFormat)), backupKindName(kind));
        // QFile::copy does not overwrite, so two planted backups of one kind need different
        // seconds.
        QVERIFY(QFile::copy(live(), QDir(backupsFolder()).filePath(name)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // What the program sees as the current time. A test moves the clock by assigning to it.
    QDateTime m_now;
};

void TestDatabaseBackup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(createLibraryDatabase(library()));
    QCOMPARE(addComics(live(), 3), QString());
    // The expected file names and dates in the tests are worked out from this moment, so changing
    // it means changing them too.
    m_now = QDateTime(QDate(2026, 3, 20), QTime(12, 0, 0));
    // The function reads m_now each time it is called, so later assignments take effect without
    // installing it again.
    LifecycleClock::setCurrentDateTimeForTesting([this] { return m_now; });
}

// The installed clock function refers to this object and must not stay behind after the test. Qt
// Test calls cleanup() even when the test failed.
void TestDatabaseBackup::cleanup()
{
    LifecycleClock::setCurrentDateTimeForTesting({});
}

// Each row names a kind of damage that the test applies itself. Data functions run before init(),
// when the library of the row does not exist yet, so the messages here stop before the path and
// the test appends it.
void TestDatabaseBackup::validateDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("healthy") << "" << true << "";
    QTest::newRow("missing file") << "remove" << false << "Unable to open database: ";
    QTest::newRow("not a database") << "garbage" << false << "Database validation failed: ";
    QTest::newRow("no version row") << "no version" << false << "Database validation failed: ";
    QTest::newRow("damaged index") << "index" << false << "Database validation failed: ";
}

void TestDatabaseBackup::validateDatabase()
{
    QFETCH(QString, damage);
    QFETCH(bool, valid);
    QFETCH(QString, messageStart);

    if (damage == QLatin1String("remove"))
        QVERIFY(QFile::remove(live()));
    else if (damage == QLatin1String("garbage"))
        QVERIFY(writeFile(live(), QByteArray(8192, 'x')));
    else if (damage == QLatin1String("no version"))
        QCOMPARE(FixtureConnection(live()).exec({ QStringLiteral("DELETE FROM db_info") }), QString());
    else if (damage == QLatin1String("index"))
        QVERIFY(damageHashIndex(live()));

    QString error;
    // A marker value: on failure the version argument has to be left as it was.
    QString version = QStringLiteral("untouched");
    QCOMPARE(DatabaseLifecycle::validateDatabase(live(), &error, &version), valid);
    if (valid) {
        QVERIFY(error.isEmpty());
        QCOMPARE(version, QStringLiteral("10.5.0"));
    } else {
        // The message is compared in full, so it consists of the fixed start and the path and
        // nothing more.
        QCOMPARE(error, messageStart + live());
        QCOMPARE(version, QStringLiteral("untouched"));
    }
    // A missing file is never created by looking at it.
    QCOMPARE(QFileInfo::exists(live()), damage != QLatin1String("remove"));
    // No connection stays registered.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

// The destination path ends up in an SQL statement, so the apostrophe in the folder name has to be
// escaped there.
void TestDatabaseBackup::copyIntoFolderWithQuote()
{
    const QString folder = m_dir->filePath(QStringLiteral("it's here"));
    QVERIFY(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/copy.tdb");
    QString error;
    QVERIFY2(DatabaseLifecycle::copyDatabase(live(), copy, &error), qPrintable(error));
    QVERIFY(DatabaseLifecycle::validateDatabase(copy));
    QCOMPARE(FixtureConnection(copy).value(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 3);

    // VACUUM INTO never overwrites.
    QVERIFY(!DatabaseLifecycle::copyDatabase(live(), copy, &error));
    // The second copy to the same path fails and must say why.
    QVERIFY(!error.isEmpty());
}

// The clock stands still between the two backups, so both want the same name. The second gets a
// counter after the time instead of replacing the first.
void TestDatabaseBackup::automaticNameAndSameSecondCounter()
{
    QString error;
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade, &error), qPrintable(error));
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade, &error), qPrintable(error));
    // The name without a counter comes first although it is older: after "120000-" the reversed
    // order puts "d" before "0".
    QCOMPARE(backupNames(),
             QStringList({ QStringLiteral("library-20260320-120000-db-10.5.0-before-upgrade.tdb"),
                           QStringLiteral("library-20260320-120000-000001-db-10.5.0-before-upgrade.tdb") }));
    for (const QString &name : backupNames()) {
        const QString path = QDir(backupsFolder()).filePath(name);
        QVERIFY(DatabaseLifecycle::validateDatabase(path));
        QCOMPARE(FixtureConnection(path).value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 3);
    }
}

// Each row gives the age of an existing auto-update backup and whether a new backup of the given
// kind is still written. The ages lie on both sides of each limit: 20 and 30 hours for
// auto-update, 40 minutes and 2 hours for before-repair. Before-upgrade and manual are written
// even after one minute.
void TestDatabaseBackup::skipRules_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("secondsSinceAutoUpdate");
    QTest::addColumn<bool>("written");

    QTest::newRow("auto-update after 30 hours") << Kind::AutoUpdate << 30 * 3600 << true;
    QTest::newRow("auto-update after 20 hours") << Kind::AutoUpdate << 20 * 3600 << false;
    QTest::newRow("before-repair after 40 minutes") << Kind::BeforeRepair << 40 * 60 << false;
    QTest::newRow("before-repair after 2 hours") << Kind::BeforeRepair << 2 * 3600 << true;
    QTest::newRow("before-upgrade after 1 minute") << Kind::BeforeUpgrade << 60 << true;
    QTest::newRow("manual after 1 minute") << Kind::Manual << 60 << true;
}

void TestDatabaseBackup::skipRules()
{
    QFETCH(Kind, kind);
    QFETCH(int, secondsSinceAutoUpdate);
    QFETCH(bool, written);

    // The planted backup is an auto-update one in every row, so the before-repair rows also show
    // that a recent backup of another kind is enough to skip.
    plantBackup(m_now.addSecs(-secondsSinceAutoUpdate), Kind::AutoUpdate);
    const int before = int(backupNames().size());
    QString error;
    // Skipping counts as success: the call returns true whether or not a file was written.
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), kind, &error), qPrintable(error));
    const QStringList names = backupNames();
    QCOMPARE(names.size(), before + (written ? 1 : 0));
    // The count alone would not show which file was added, so the expected name is looked for as
    // well.
    QCOMPARE(names.contains(QStringLiteral("library-20260320-120000-db-10.5.0-%1.tdb").arg(backupKindName(kind))),
             written);
}

// Takes five backups of one kind, one second apart, and expects the last three to remain.
void TestDatabaseBackup::pruneKeepsNewestThree()
{
    QString error;
    QStringList written;
    for (int i = 0; i < 4; ++i) {
        // Without moving the clock the names would get a counter and no longer match the ones
        // built below.
        m_now = m_now.addSecs(1);
        QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade, &error), qPrintable(error));
        written << QStringLiteral("library-%1-db-10.5.0-before-upgrade.tdb")
                           .arg(m_now.toString(QLatin1String(backupTimestampFormat)));
    }
    // Another kind is never touched by this kind's pruning.
    plantBackup(m_now.addDays(-30), Kind::BeforeRepair);
    // The fifth backup, at 12:00:05, runs its pruning with the before-repair backup already in the
    // folder.
    m_now = m_now.addSecs(1);
    QVERIFY(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade, &error));
    written << QStringLiteral("library-%1-db-10.5.0-before-upgrade.tdb")
                       .arg(m_now.toString(QLatin1String(backupTimestampFormat)));

    // The five were taken at 12:00:01 to 12:00:05. Dropping two leaves 03, 04 and 05, which are
    // reversed to match the newest-first listing.
    QStringList expected = written.mid(2);
    std::reverse(expected.begin(), expected.end());
    // Planted 30 days before 20 March at 12:00:04, which is 18 February. As the oldest stamp it
    // comes last.
    expected << QStringLiteral("library-20260218-120004-db-10.5.0-before-repair.tdb");
    QCOMPARE(backupNames(), expected);
}

// The backup a restore reads from can be the oldest of its kind. Pruning must not delete it while
// it is being restored, however many newer ones there are.
void TestDatabaseBackup::pruneKeepsRestoredBackup()
{
    plantBackup(m_now.addDays(-100), Kind::BeforeRestore);
    // 100 days before 20 March 2026 is 10 December 2025. The check below makes sure the planted
    // file really has this name, since a wrong path would protect nothing.
    const QString restoredFrom
            = QDir(backupsFolder()).filePath(QStringLiteral("library-20251210-120000-db-10.5.0-before-restore.tdb"));
    QVERIFY(QFile::exists(restoredFrom));
    for (int i = 0; i < 4; ++i) {
        m_now = m_now.addSecs(1);
        // The last argument names the file that pruning has to spare.
        QVERIFY(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeRestore, nullptr, QString(), restoredFrom));
    }
    // One planted and four new backups make five. The three newest stay and the spared one stays
    // on top of them, so four remain.
    QCOMPARE(backupNames().size(), 4);
    QVERIFY(QFile::exists(restoredFrom));
}

// Auto-update backups are thinned by age: recent ones stay, older ones are reduced to one per
// month, and very old ones go.
void TestDatabaseBackup::pruneAutoUpdateByAge()
{
    // The youngest is three days old, so the backup taken below is not skipped as too soon after
    // another.
    for (int days : { 3, 20, 25, 50, 400 })
        plantBackup(m_now.addDays(-days), Kind::AutoUpdate);
    // Matches the pattern, but its stamp is no date.
    QVERIFY(QFile::copy(live(), backupsFolder() + QStringLiteral("/library-notadate-12345-db-10.5.0-auto-update.tdb")));

    QString error;
    // The file without a readable date must not stop this backup. It is also absent from the
    // expected list, so pruning removes it.
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::AutoUpdate, &error), qPrintable(error));
    // 20 and 25 days ago share February 2026: only the newer stays. 50 days
    // ago is alone in January; 400 days is past the monthly history.
    QCOMPARE(backupNames(),
             QStringList({ QStringLiteral("library-20260320-120000-db-10.5.0-auto-update.tdb"),
                           QStringLiteral("library-20260317-120000-db-10.5.0-auto-update.tdb"),
                           QStringLiteral("library-20260228-120000-db-10.5.0-auto-update.tdb"),
                           QStringLiteral("library-20260129-120000-db-10.5.0-auto-update.tdb") }));
}

// The values are appended to the library folder, and all three lead to the live database by a
// different spelling.
void TestDatabaseBackup::destinationIsLiveDatabase_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("same path") << QStringLiteral("/.tessarylibrary/library.tdb");
    QTest::newRow("redundant separators") << QStringLiteral("//.tessarylibrary///library.tdb");
    QTest::newRow("dots") << QStringLiteral("/./.tessarylibrary/../.tessarylibrary/./library.tdb");
}

// Installing a backup replaces its destination, so a backup onto the live file has to be refused
// before anything is written.
void TestDatabaseBackup::destinationIsLiveDatabase()
{
    QFETCH(QString, destination);
    const QByteArray before = readFile(live());
    QString error;
    QVERIFY(!DatabaseLifecycle::backupDatabase(library(), Kind::Manual, &error, library() + destination));
    QCOMPARE(error, QStringLiteral("The backup destination cannot be the live library database"));
    QCOMPARE(readFile(live()), before);
    // Shows that no temporary copy was left beside the database either.
    QCOMPARE(QDir(libraryDataFolderPath(library())).entryList(QDir::Files), QStringList { "library.tdb" });
}

// A backup to a chosen file replaces what stands there and leaves the backups folder alone,
// including the pruning of its own kind.
void TestDatabaseBackup::destinationReplacedAndNeverPruned()
{
    // Stamps run from 11:59:59 back to 11:59:48, so that every planted file has its own name.
    for (int i = 0; i < 12; ++i)
        plantBackup(m_now.addSecs(-i - 1), Kind::Manual);
    const QString destination = m_dir->filePath(QStringLiteral("chosen.tdb"));
    QVERIFY(writeFile(destination, "an older file the user chose to replace"));

    QString error;
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::Manual, &error, destination), qPrintable(error));
    QVERIFY(DatabaseLifecycle::validateDatabase(destination));
    QCOMPARE(backupNames().size(), 12);
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.tmp") }, QDir::Files), QStringList());
}

// The copy can be made beside the destination, and only the last step of putting it in place
// fails. The finished copy must then be removed, and the folder in the way stays as it is.
void TestDatabaseBackup::failedReplacementLeavesNoTemporaryFile()
{
    // rename(2) cannot put a file where a folder with content stands.
    const QString destination = m_dir->filePath(QStringLiteral("occupied"));
    QVERIFY(QDir().mkpath(destination + QStringLiteral("/inside")));
    QString error;
    QVERIFY(!DatabaseLifecycle::backupDatabase(library(), Kind::Manual, &error, destination));
    QCOMPARE(error, QStringLiteral("Unable to replace destination file: %1").arg(destination));
    QVERIFY(QFileInfo(destination + QStringLiteral("/inside")).isDir());
    // The trailing star also matches a journal that belongs to the temporary copy.
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.tmp*") }, QDir::Files), QStringList());
}

void TestDatabaseBackup::damagedLiveDatabaseBlocksEveryKind_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("auto-update") << Kind::AutoUpdate;
    QTest::newRow("before-upgrade") << Kind::BeforeUpgrade;
    QTest::newRow("before-repair") << Kind::BeforeRepair;
    QTest::newRow("before-restore") << Kind::BeforeRestore;
    QTest::newRow("manual") << Kind::Manual;
}

// A damaged database must not be backed up under any kind: the copy would be useless, and pruning
// could give up a good older backup for it.
void TestDatabaseBackup::damagedLiveDatabaseBlocksEveryKind()
{
    QFETCH(Kind, kind);
    QVERIFY(damageHashIndex(live()));
    QString error;
    // There is no earlier backup, so no kind can be skipped here, and each one really gets as far
    // as the validation.
    QVERIFY(!DatabaseLifecycle::backupDatabase(library(), kind, &error));
    QCOMPARE(error, QStringLiteral("Database validation failed: %1").arg(live()));
    QCOMPARE(backupNames(), QStringList());

    const QString destination = m_dir->filePath(QStringLiteral("chosen.tdb"));
    // The same holds for a chosen destination, and no file may appear there.
    QVERIFY(!DatabaseLifecycle::backupDatabase(library(), kind, &error, destination));
    QVERIFY(!QFileInfo::exists(destination));
}

// Follows one leftover copy through three situations: while another backup holds the folder's
// lock, when the next backup runs, and when only pruning runs.
void TestDatabaseBackup::leftoverOfInterruptedBackupIsNoBackup()
{
    // A crash between the copy and its installation leaves the temporary name.
    QVERIFY(QDir().mkpath(backupsFolder()));
    // A temporary copy is named after the final file plus a dot, six characters and ".tmp".
    const QString leftover
            = backupsFolder() + QStringLiteral("/library-20260320-110000-db-10.5.0-auto-update.tdb.Ab12Cd.tmp");
    QVERIFY(writeFile(leftover, "half a copy"));
    QVERIFY(writeFile(leftover + QStringLiteral("-journal"), "its journal"));
    // The search for backups must not find it, or half a copy could be counted or offered as a
    // backup.
    QVERIFY(backupFilePattern(backupsFolder(), QStringLiteral("auto-update")).isEmpty());

    // While a backup is under way (it holds the folder's lock shared), its
    // temporary copy is no leftover.
    {
        const QByteArray lockPath = QFile::encodeName(backupsFolder() + QStringLiteral("/.backups.lock"));
        // flock belongs to the open file, not to the process. This descriptor therefore conflicts
        // with one the program opens itself, although both are in the same process.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_SH), 0);
        // Pruning has to leave temporary copies alone as long as the shared lock is held.
        DatabaseLifecycle::pruneBackups(backupsFolder(), Kind::AutoUpdate, QString());
        QVERIFY(QFile::exists(leftover));
        // Shared locks do not exclude each other, so a second backup can run at the same time. It
        // must not clean up either.
        QVERIFY(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade));
        QVERIFY(QFile::exists(leftover));
        ::close(fd);
    }

    // It does not count as a recent backup, and the next backup removes it.
    QVERIFY(DatabaseLifecycle::backupDatabase(library(), Kind::AutoUpdate));
    // The leftover is stamped 11:00, one hour before the clock. Counted as a backup, it would have
    // caused this auto-update to be skipped. The before-upgrade backup of the same second does not
    // cause that either.
    QVERIFY(QFile::exists(backupsFolder() + QStringLiteral("/library-20260320-120000-db-10.5.0-auto-update.tdb")));
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(!QFile::exists(leftover + QStringLiteral("-journal")));

    // So does a prune alone; backups and other files stay.
    QVERIFY(writeFile(backupsFolder() + QStringLiteral("/notes.txt"), "mine"));
    // Taken before the leftover is written again and with notes.txt included, so an equal list
    // afterwards means that only the leftover went.
    const QStringList before = backupNames();
    QVERIFY(writeFile(leftover, "half a copy"));
    // The leftover is from an auto-update backup and the prune is for manual ones: leftovers are
    // removed whatever their kind.
    DatabaseLifecycle::pruneBackups(backupsFolder(), Kind::Manual, QString());
    QVERIFY(!QFile::exists(leftover));
    QCOMPARE(backupNames(), before);
    QCOMPARE(QDir(backupsFolder()).entryList({ QStringLiteral("*.tmp*") }, QDir::Files), QStringList());
}

// The version is read from the database and becomes part of the file name. With its slashes kept,
// "../../x" would lead out of the backups folder, so they are turned into underscores and the name
// becomes ".._.._x".
void TestDatabaseBackup::versionNeverLeavesTheBackupsFolder()
{
    QCOMPARE(FixtureConnection(live()).exec({ QStringLiteral("UPDATE db_info SET version = '../../x'") }), QString());
    QString error;
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::BeforeUpgrade, &error), qPrintable(error));
    QCOMPARE(backupNames(), QStringList { QStringLiteral("library-20260320-120000-db-.._.._x-before-upgrade.tdb") });
    QCOMPARE(QDir(libraryDataFolderPath(library())).entryList(QDir::Files), QStringList { "library.tdb" });
}

// Another process takes backups and is killed after a growing delay: the
// live database stays as it was and every installed backup is whole.
void TestDatabaseBackup::backupKilledAtAnyMoment()
{
    {
        // Enough content that the copy takes a moment.
        FixtureConnection connection(live());
        // Each of the three rows gets 400000 hex digits, as hex writes two per byte. The block
        // ends the connection before the file is read below.
        QCOMPARE(connection.exec({ QStringLiteral("UPDATE comic_info SET synopsis = hex(randomblob(200000))") }),
                 QString());
    }
    const QByteArray before = readFile(live());
    // Starts this same program in its backup mode, which main() handles. That process does not
    // install the test clock, so its backups do not carry the date of m_now.
    const auto startBackups = [this](QProcess &process) {
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--backup"), library() });
        return process.waitForStarted();
    };

    QElapsedTimer timer;
    timer.start();
    {
        // An undisturbed run first. It gives the time to spread the kills over, and at least one
        // finished backup to find afterwards.
        QProcess full;
        QVERIFY(startBackups(full));
        QVERIFY(full.waitForFinished(30000));
        QCOMPARE(full.exitCode(), 0);
    }
    const qint64 fullRun = timer.elapsed();

    const int attempts = 10;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        QProcess victim;
        QVERIFY(startBackups(victim));
        // Spreads the kills evenly over the run. If a full run takes 500 ms, the first kill comes
        // after 50 ms and the last after 500 ms.
        QThread::msleep(fullRun * attempt / attempts);
        // On Unix this sends SIGKILL, so the process gets no chance to clean up, as in a real
        // crash.
        victim.kill();
        QVERIFY(victim.waitForFinished(30000));
    }

    QCOMPARE(readFile(live()), before);
    // Finds finished backups only; interrupted copies have a different ending and are counted
    // separately below.
    const QFileInfoList installed = backupFilePattern(backupsFolder(), QStringLiteral("manual"));
    QVERIFY(!installed.isEmpty());
    for (const QFileInfo &backup : installed)
        QVERIFY2(DatabaseLifecycle::validateDatabase(backup.absoluteFilePath()), qPrintable(backup.fileName()));
    qInfo() << installed.size() << "backups installed," << fullRun << "ms a full run, copies cut short:"
            << QDir(backupsFolder()).entryList({ QStringLiteral("*.tmp*") }, QDir::Files).size();

    // The next backup clears what the killed ones left.
    QVERIFY(DatabaseLifecycle::backupDatabase(library(), Kind::Manual));
    QCOMPARE(QDir(backupsFolder()).entryList({ QStringLiteral("*.tmp*") }, QDir::Files), QStringList());
}

// A backup to a file of the user's choice has no folder guard: a killed one
// leaves its copy beside the file, which the next backup there removes.
void TestDatabaseBackup::backupToDestinationKilledAtAnyMoment()
{
    {
        // Larger rows make the copy take long enough for some of the kills to land in the middle
        // of it.
        FixtureConnection connection(live());
        QCOMPARE(connection.exec({ QStringLiteral("UPDATE comic_info SET synopsis = hex(randomblob(200000))") }),
                 QString());
    }
    const QString folder = m_dir->filePath(QStringLiteral("chosen folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString destination = folder + QStringLiteral("/chosen.tdb");
    // The extra argument sends all five backups to the same file, so each one replaces the one
    // before.
    const auto startBackups = [&](QProcess &process) {
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--backup"), library(), destination });
        return process.waitForStarted();
    };
    QElapsedTimer timer;
    timer.start();
    {
        QProcess full;
        QVERIFY(startBackups(full));
        QVERIFY(full.waitForFinished(30000));
        QCOMPARE(full.exitCode(), 0);
    }
    const qint64 fullRun = timer.elapsed();

    // The largest number of leftover files seen after any of the kills.
    int cutShort = 0;
    const int attempts = 10;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        QProcess victim;
        QVERIFY(startBackups(victim));
        QThread::msleep(fullRun * attempt / attempts);
        victim.kill();
        QVERIFY(victim.waitForFinished(30000));
        // The pattern matches a copy and its journal, so one killed backup can leave two files.
        // More than two would mean that leftovers pile up from one attempt to the next.
        cutShort = qMax(cutShort, int(QDir(folder).entryList({ QStringLiteral("*.tmp*") }, QDir::Files).size()));
    }
    // Each killed backup cleared what the one before it left.
    QVERIFY2(cutShort <= 2, qPrintable(QString::number(cutShort)));
    qInfo() << fullRun << "ms a full run, at most" << cutShort << "copies cut short at once";

    QString error;
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::Manual, &error, destination), qPrintable(error));
    QVERIFY(DatabaseLifecycle::validateDatabase(destination));
    // After an undisturbed backup only the chosen file is left, without copies or journals from
    // the killed runs.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("chosen.tdb") });
}

// What the next backup removes is what it can prove a dead backup to the
// same file left: its name and no process holding it, whatever it holds (a
// copy killed before SQLite wrote its first page is zeros at the start).
void TestDatabaseBackup::onlyLeftoversOfDeadBackupsAreRemoved()
{
    const QString folder = m_dir->filePath(QStringLiteral("chosen folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString destination = folder + QStringLiteral("/chosen.tdb");
    // Real database bytes, from which the pieces of interrupted copies below are cut.
    const QByteArray database = readFile(live());
    const QByteArray zeros(2 * 1024 * 1024, '\0');
    QByteArray zerosThenPages = zeros;
    // Skips the first 4096 bytes of the database, so this copy has later content but only zeros
    // where its header should be.
    zerosThenPages.append(database.mid(4096));
    // name: content; each with a journal of its own
    const QList<std::pair<QString, QByteArray>> dead {
        { QStringLiteral("chosen.tdb.Ab12Cd.tmp"), database.left(8192) },
        { QStringLiteral("chosen.tdb.Zz00Yy.tmp"), QByteArray() },
        { QStringLiteral("chosen.tdb.Zero00.tmp"), zeros },
        { QStringLiteral("chosen.tdb.Late01.tmp"), zerosThenPages },
        { QStringLiteral("chosen.tdb.Tx7Tx7.tmp"), "not a database at all" },
    };
    // Has the same form of name as the dead ones and no content to tell it apart. Only the lock
    // taken below protects it.
    const QString running = QStringLiteral("chosen.tdb.Run123.tmp");
    // Near misses that have to stay: two with five characters instead of six, one with something
    // after ".tmp", one for another file and one whose name merely ends in the right one.
    const QStringList kept { QStringLiteral("chosen.tdb.notes.tmp"), QStringLiteral("chosen.tdb.Ab12C.tmp"),
                             QStringLiteral("chosen.tdb.Ab12Cd.tmp.old"), QStringLiteral("other.tdb.Ab12Cd.tmp"),
                             QStringLiteral("xchosen.tdb.Ab12Cd.tmp") };
    // Each copy also gets a journal, which has to disappear together with it.
    for (const auto &[name, content] : dead) {
        QVERIFY(writeFile(folder + QLatin1Char('/') + name, content));
        QVERIFY(writeFile(folder + QLatin1Char('/') + name + QStringLiteral("-journal"), zeros.left(512)));
    }
    // Filled with the same zeros as one of the dead copies, so their content cannot be what saves
    // them.
    for (const QString &name : kept + QStringList { running })
        QVERIFY(writeFile(folder + QLatin1Char('/') + name, zeros));

    // A backup under way (this process) holds its copy.
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + running).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // An exclusive lock on a separate descriptor looks to the program like another backup at work,
    // even though it is in this process.
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QString error;
    QVERIFY2(DatabaseLifecycle::backupDatabase(library(), Kind::Manual, &error, destination), qPrintable(error));
    ::close(fd);

    QVERIFY(DatabaseLifecycle::validateDatabase(destination));
    // Everything that may remain: the new backup, the copy still in use and the near misses. None
    // of the dead copies or their journals is in the list.
    QStringList expected = QStringList({ QStringLiteral("chosen.tdb"), running }) + kept;
    QStringList found = QDir(folder).entryList(QDir::Files);
    // The directory listing has its own order, so both lists are sorted the same way before they
    // are compared.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(readFile(folder + QLatin1Char('/') + running), zeros);
}

// "--backup <library> [destination]" makes this binary the process whose
// backups the tests above kill: five manual backups into the backups folder,
// or to the destination.
int main(int argc, char **argv)
{
    // Needed in both roles, and applicationFilePath(), which the crash tests use to start this
    // program again, depends on it.
    QCoreApplication app(argc, argv);
    // Anything else on the command line is left to Qt Test, so its usual options and test names
    // keep working.
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--backup") {
        const QString destination = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        for (int i = 0; i < 5; ++i) {
            // Ends with 1 at the first failed backup. The crash tests check for exit code 0 in
            // their undisturbed run, so a backup mode that does not work is noticed there.
            if (!DatabaseLifecycle::backupDatabase(QString::fromLocal8Bit(argv[2]), Kind::Manual, nullptr, destination))
                return 1;
        }
        return 0;
    }
    TestDatabaseBackup test;
    // Called directly instead of through a QTEST macro, because those supply their own main() and
    // leave no room for the backup mode.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_databasebackup.moc"
