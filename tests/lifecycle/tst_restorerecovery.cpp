/*
 * Checks that a database restore can be cut off between steps and still be cleaned up by the next
 * recovery. init() gives the live library three comics and the backup five, so counting comics
 * tells which database survived. The first tests cover the building blocks on their own: the
 * marker file, and moving and removing a database with its side files. The crash table then runs
 * the first few steps of a restore, calls resumeInterruptedRestore and looks at what is left. The
 * last tests cover when that recovery needs the maintenance lock.
 */
#include "lifecyclefixtures.h"

#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace LifecycleFixtures;

class TestRestoreRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void markerContent();
    void moveTakesSideFilesAlong();
    void moveRefusesOccupiedDestination();
    void removeTakesSideFiles();

    void crashDuringRestore_data();
    void crashDuringRestore();
    void nothingLeftNeedsNoLock();
    void leftoversWaitForTheLock();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("library")); }
    QString live() const { return libraryDbFilePath(library()); }
    // The working names are the live path plus a suffix, so the files sit in the same folder as
    // the database.
    QString staged() const { return live() + QStringLiteral(".staged"); }
    QString rollback() const { return live() + QStringLiteral(".rollback"); }
    QString marker() const { return live() + QStringLiteral(".restore"); }
    // A query that yields nothing converts to 0, which differs from both expected counts, 3 and 5,
    // and so cannot pass for a surviving database.
    int comicCount(const QString &file) const
    {
        return FixtureConnection(file).value(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Copy of a second library's database with five comics, kept outside the live library so that
    // recovery has no reason to touch it.
    QString m_backup;
};

void TestRestoreRecovery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(createLibraryDatabase(library()));
    // addComics returns text, and an empty string means success. Comparing it, not just testing
    // it, prints the text when the step fails.
    QCOMPARE(addComics(live(), 3), QString());

    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(createLibraryDatabase(other));
    QCOMPARE(addComics(libraryDbFilePath(other), 5), QString());
    m_backup = m_dir->filePath(QStringLiteral("backup.tdb"));
    QVERIFY(QFile::copy(libraryDbFilePath(other), m_backup));
}

void TestRestoreRecovery::markerContent()
{
    QString message;
    QVERIFY(DatabaseLifecycle::writeRestoreMarker(marker(), true, QStringLiteral("original-moved"), &message));
    QCOMPARE(readFile(marker()), QByteArray("original=1\nstage=original-moved\n"));
    // Writes over the marker from the step before. The content must be replaced as a whole, since
    // recovery would otherwise find two stages. The first line records whether there was a
    // database before the restore.
    QVERIFY(DatabaseLifecycle::writeRestoreMarker(marker(), false, QStringLiteral("prepared"), &message));
    QCOMPARE(readFile(marker()), QByteArray("original=0\nstage=prepared\n"));

    // The folder does not exist, so the write has to fail and say why; it must not report success
    // without a marker on disk.
    QVERIFY(!DatabaseLifecycle::writeRestoreMarker(m_dir->filePath(QStringLiteral("no/such/folder/marker")), true,
                                                    QStringLiteral("prepared"), &message));
    QVERIFY(!message.isEmpty());
}

void TestRestoreRecovery::moveTakesSideFilesAlong()
{
    QVERIFY(writeFile(live() + QStringLiteral("-journal"), "journal"));
    QVERIFY(writeFile(live() + QStringLiteral("-wal"), "wal"));
    // Read before the move, because afterwards there is nothing at the live path to compare with.
    const QByteArray main = readFile(live());

    QString message;
    QVERIFY(DatabaseLifecycle::moveDatabaseFiles(live(), rollback(), &message));
    QCOMPARE(readFile(rollback()), main);
    QCOMPARE(readFile(rollback() + QStringLiteral("-journal")), QByteArray("journal"));
    QCOMPARE(readFile(rollback() + QStringLiteral("-wal")), QByteArray("wal"));
    // No -shm file was planted. A side file that is absent is skipped: it neither fails the move
    // nor appears at the destination.
    QVERIFY(!QFileInfo::exists(rollback() + QStringLiteral("-shm")));
    for (const char *suffix : { "", "-journal", "-wal" })
        QVERIFY(!QFileInfo::exists(live() + QLatin1String(suffix)));
}

void TestRestoreRecovery::moveRefusesOccupiedDestination()
{
    QVERIFY(writeFile(live() + QStringLiteral("-journal"), "journal"));
    // Blocks just the journal's destination. The main file's destination is free, so the move
    // fails halfway and has something to undo.
    QVERIFY(writeFile(rollback() + QStringLiteral("-journal"), "someone else's"));
    const QByteArray main = readFile(live());

    QString message;
    QVERIFY(!DatabaseLifecycle::moveDatabaseFiles(live(), rollback(), &message));
    QCOMPARE(message, QStringLiteral("Unable to move %1 to %2")
                          .arg(live() + QStringLiteral("-journal"), rollback() + QStringLiteral("-journal")));
    // The main file had moved already and was put back.
    QCOMPARE(readFile(live()), main);
    QCOMPARE(readFile(live() + QStringLiteral("-journal")), QByteArray("journal"));
    QVERIFY(!QFileInfo::exists(rollback()));
    // The file that was in the way belongs to someone else and must survive both the failed move
    // and the undoing of it.
    QCOMPARE(readFile(rollback() + QStringLiteral("-journal")), QByteArray("someone else's"));

    // Second case: the main file's own destination is taken, so the move stops at its first file
    // and the message names that pair.
    QVERIFY(writeFile(rollback(), "occupied"));
    QVERIFY(!DatabaseLifecycle::moveDatabaseFiles(live(), rollback(), &message));
    QCOMPARE(message, QStringLiteral("Unable to move %1 to %2").arg(live(), rollback()));
    QCOMPARE(readFile(live()), main);
}

void TestRestoreRecovery::removeTakesSideFiles()
{
    // Nothing exists at this path yet. Having nothing to remove counts as success, so cleanup code
    // can call this without checking first.
    QVERIFY(DatabaseLifecycle::removeDatabaseFiles(staged()));
    QVERIFY(writeFile(staged(), "db"));
    QVERIFY(writeFile(staged() + QStringLiteral("-shm"), "shm"));
    QVERIFY(DatabaseLifecycle::removeDatabaseFiles(staged()));
    QVERIFY(!QFileInfo::exists(staged()));
    QVERIFY(!QFileInfo::exists(staged() + QStringLiteral("-shm")));
}

// The restore's own steps, stopped after a given number of them as a crash
// would stop it; the next recovery must leave a whole database: the previous
// one while the restore had not finished, else the restored one.
void TestRestoreRecovery::crashDuringRestore_data()
{
    // The columns are: whether a database existed before the restore, how many steps ran before
    // the crash, what recovery returns, the comics found afterwards (-1 for no live database) and
    // the expected message, where an empty one is not checked.
    QTest::addColumn<bool>("previous");
    QTest::addColumn<int>("stepsDone");
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<int>("comicsAfter");
    QTest::addColumn<QString>("message");

    const QString retry = QStringLiteral("Interrupted restore did not install a database; retry the restore");
    QTest::newRow("previous, staged") << true << 1 << true << 3 << "";
    QTest::newRow("previous, prepared") << true << 2 << true << 3 << "";
    QTest::newRow("previous, moved aside before marking") << true << 3 << true << 3 << "";
    // After four steps the live path is empty, the rollback file holds three comics and the staged
    // file five. Recovery puts the rollback file back and drops the staged one, so the count is 3.
    QTest::newRow("previous, original-moved") << true << 4 << true << 3 << "";
    QTest::newRow("previous, installed before marking") << true << 5 << true << 3 << "";
    // Even with the new database in place and marked as installed, the previous one wins as long
    // as the marker exists. Removing the marker is the point where the restore counts as finished.
    QTest::newRow("previous, installed") << true << 6 << true << 3 << "";
    // The marker is gone but the rollback file is not. Now the restored database with five comics
    // stays and the rollback file is just a leftover to delete.
    QTest::newRow("previous, marker removed") << true << 7 << true << 5 << "";
    // Without a marker the staged copy is only a leftover. It is removed, and recovery succeeds
    // although no database exists, because none existed before.
    QTest::newRow("none, staged") << false << 1 << true << -1 << "";
    // The marker says there was no previous database and nothing has reached the live path, so
    // there is nothing to put back: recovery clears the leftovers and asks for a new attempt.
    // There is no row for three steps without a previous database, since the third step does
    // nothing then and leaves the state of this row.
    QTest::newRow("none, prepared") << false << 2 << false << -1 << retry;
    QTest::newRow("none, original-moved") << false << 4 << false << -1 << retry;
    // With no previous database to prefer, a database already at the live path is kept, whether or
    // not the marker had caught up with it.
    QTest::newRow("none, installed before marking") << false << 5 << true << 5 << "";
    QTest::newRow("none, installed") << false << 6 << true << 5 << "";
    QTest::newRow("none, marker removed") << false << 7 << true << 5 << "";
}

void TestRestoreRecovery::crashDuringRestore()
{
    QFETCH(bool, previous);
    QFETCH(int, stepsDone);
    QFETCH(bool, recovered);
    QFETCH(int, comicsAfter);
    QFETCH(QString, message);

    // init() has made a live database, so the rows that start without one remove it first.
    if (!previous)
        QVERIFY(DatabaseLifecycle::removeDatabaseFiles(live()));

    using DBM = DatabaseLifecycle;
    // The order and number of these steps give stepsDone its meaning: a step added, removed or
    // moved here changes the state behind the rows of the table.
    const QList<std::function<bool()>> steps {
        [&] { return QFile::copy(m_backup, staged()); },
        [&] { return DBM::writeRestoreMarker(marker(), previous, QStringLiteral("prepared")); },
        [&] { return !previous || DBM::moveDatabaseFiles(live(), rollback()); },
        [&] { return DBM::writeRestoreMarker(marker(), previous, QStringLiteral("original-moved")); },
        [&] { return DBM::moveDatabaseFiles(staged(), live()); },
        [&] { return DBM::writeRestoreMarker(marker(), previous, QStringLiteral("installed")); },
        [&] { return QFile::remove(marker()); },
    };
    for (int i = 0; i < stepsDone; ++i)
        QVERIFY2(steps.at(i)(), qPrintable(QStringLiteral("step %1").arg(i + 1)));

    QString text = QStringLiteral("untouched");
    // Starts at a value that is not expected back, so the 0 checked below must have been written
    // by the call.
    int lockError = -1;
    QCOMPARE(DBM::resumeInterruptedRestore(library(), &text, false, &lockError), recovered);
    QCOMPARE(lockError, 0);
    if (!message.isEmpty())
        QCOMPARE(text, message);

    if (comicsAfter < 0) {
        QVERIFY(!QFileInfo::exists(live()));
    } else {
        QVERIFY(DBM::validateDatabase(live()));
        QCOMPARE(comicCount(live()), comicsAfter);
    }
    // Checked for failed recoveries too: a retried restore must not trip over files from the one
    // that was interrupted.
    for (const QString &leftover : { staged(), rollback(), marker() })
        QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
    // The lock taken for the recovery is released again.
    LibraryMaintenanceLock lock(library());
    QVERIFY(lock.tryLock(false));
}

void TestRestoreRecovery::nothingLeftNeedsNoLock()
{
    // Someone else holds the lock for the whole test. Recovery still succeeds with lock error 0,
    // so with no leftovers present it must not depend on the lock; a library in use can then be
    // opened without a false alarm. The message pointer may be null.
    LibraryMaintenanceLock other(library());
    QVERIFY(other.tryLock(false));
    int lockError = -1;
    QVERIFY(DatabaseLifecycle::resumeInterruptedRestore(library(), nullptr, false, &lockError));
    QCOMPARE(lockError, 0);
}

void TestRestoreRecovery::leftoversWaitForTheLock()
{
    // Builds the state of a crash after the original was moved aside, with no staged file: the
    // only copy of the three comics is under the rollback name.
    QVERIFY(DatabaseLifecycle::moveDatabaseFiles(live(), rollback()));
    QVERIFY(DatabaseLifecycle::writeRestoreMarker(marker(), true, QStringLiteral("original-moved")));

    {
        LibraryMaintenanceLock other(library());
        QVERIFY(other.tryLock(false));
        QString message;
        int lockError = 0;
        QVERIFY(!DatabaseLifecycle::resumeInterruptedRestore(library(), &message, false, &lockError));
        QCOMPARE(lockError, 1);
        QVERIFY(message.startsWith(QStringLiteral("Another maintenance operation is using this library")));
        // A recovery refused for want of the lock must not have moved anything, since the holder
        // may be working on these same files.
        QVERIFY(QFileInfo::exists(rollback()));

        // A caller that holds the lock itself recovers at once.
        QVERIFY(DatabaseLifecycle::resumeInterruptedRestore(library(), &message, true));
    }
    QCOMPARE(comicCount(live()), 3);
    QVERIFY(!QFileInfo::exists(marker()));
}

// Supplies main() with a QCoreApplication and no GUI. Unlike the lock tests, these need no second
// process, so no main() of their own is written.
QTEST_GUILESS_MAIN(TestRestoreRecovery)
#include "tst_restorerecovery.moc"
