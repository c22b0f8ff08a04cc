/*
 * Drives backup, restore and repair through the coordinator's public calls and checks the boxes
 * shown, the signals sent and what is left on disk. init builds a fresh library, window and
 * coordinator for a test, and cleanup takes them down in an order that respects who points at
 * whom. A test first queues its answers with ModalAnswer, in the order the boxes will come,
 * because a modal box would otherwise hold up the call that opened it. It then calls the
 * coordinator and, when a job is involved, waits for the last expected box before it looks at
 * signals and files.
 */
#include "coordinatorfixtures.h"

#include "library_management/librarydatabasemaintenancecoordinator.h"
#include "support/lockfixtures.h"
#include "support/modalanswer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace CoordinatorFixtures;

// Backup, restore and repair of a library database through the coordinator,
// with the real lifecycle functions on their job threads.
class TestLibraryDatabaseMaintenanceCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void proposedBackupName_data();
    void proposedBackupName();
    void backupWritesAValidCopy();
    void cancelledBackupDoesNothing();
    void restoreBringsRowsBack();
    void restoreOfATextFileFails();
    void restoreOverAnInvalidDatabaseAsksFirst_data();
    void restoreOverAnInvalidDatabaseAsksFirst();
    void repair_data();
    void repair();
    void repairRefusedAtTheLockPrompt();
    void damagedDatabaseOffer();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("comics")); }
    QString database() const { return libraryDbFilePath(library()); }
    // Sorted by file name, so a test can compare with a fixed list whatever the row order in the
    // file. The untouched library gives one.cbz, three.cbz, two.cbz.
    QStringList comicNames() const
    {
        return MaintenanceFixtures::sql(library(), QStringLiteral("SELECT fileName FROM comic ORDER BY fileName"));
    }
    // A backup of the library as it is now.
    QString backupNow();

    // Holds the library, the backups and the damaged files of one test; removing it at the end of
    // cleanup removes them too.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TessaryLibraries> m_libraries;
    // Not deleted by this class: it is created with m_window and goes with it, after which cleanup
    // only clears the pointer.
    LibraryDatabaseMaintenanceCoordinator *m_coordinator = nullptr;
    // Used three ways that must agree: to register the library, as the answer of the coordinator's
    // name callback, and as the name expected in the reload signal.
    const QString m_name = QStringLiteral("Comics");
    const QString m_title = QStringLiteral("Restore library database backup");
};

void TestLibraryDatabaseMaintenanceCoordinator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // If this fails, init returns here and Qt Test skips the test function, so no test meets a
    // null m_coordinator.
    QVERIFY(buildSmallLibrary(library()));
    m_libraries = std::make_unique<TessaryLibraries>();
    m_libraries->addLibrary(m_name, library());
    m_window = std::make_unique<QWidget>();
    // The coordinator receives the bare m_libraries pointer and a callback that reads this object,
    // so both must stay alive for as long as it does.
    m_coordinator
            = new LibraryDatabaseMaintenanceCoordinator(m_libraries.get(), m_window.get(), [this] { return m_name; });
}

void TestLibraryDatabaseMaintenanceCoordinator::cleanup()
{
    // Drops answers no box has used, such as the one queued for a box that must not come;
    // otherwise they could answer a box of the next test.
    ModalAnswer::clear();
    // The window goes before m_libraries because the coordinator that goes with it still points at
    // the list. The folder goes last, once nothing here works on its files.
    m_window.reset();
    m_coordinator = nullptr;
    m_libraries.reset();
    m_dir.reset();
}

// Calls the lifecycle function directly and waits for it, so no box appears and no coordinator
// signal is sent. On failure it returns an empty string, which callers must check before they use
// the path.
QString TestLibraryDatabaseMaintenanceCoordinator::backupNow()
{
    // The name is fixed, so a second call in one test would aim at the same file.
    const QString backup = m_dir->filePath(QStringLiteral("saved.tdb"));
    QString error;
    if (!DatabaseLifecycle::backupDatabase(library(), DatabaseLifecycle::BackupKind::Manual, &error, backup))
        return QString();
    return backup;
}

void TestLibraryDatabaseMaintenanceCoordinator::proposedBackupName_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("pattern");
    // The anchors make the whole name count: date and time as 8 and 6 digits, then the version
    // stored in the database, then the kind of backup. A name such as
    // library-20240102-030405-db-10.5.0-manual.tdb matches.
    QTest::newRow("readable") << true << QStringLiteral("^library-\\d{8}-\\d{6}-db-10\\.5\\.0-manual\\.tdb$");
    // A database whose version cannot be read still gets a proposal, with "unknown" in place of
    // the version.
    QTest::newRow("unreadable") << false << QStringLiteral("^library-\\d{8}-\\d{6}-db-unknown-manual\\.tdb$");
}

void TestLibraryDatabaseMaintenanceCoordinator::proposedBackupName()
{
    QFETCH(bool, readable);
    QFETCH(QString, pattern);
    if (!readable)
        QVERIFY(makeTextDatabase(library()));

    // An empty path stands for a cancelled chooser: the test wants only the proposal and writes no
    // backup.
    const auto chooser = ModalAnswer::chooseFile(QString());
    m_coordinator->backupCurrentLibrary(QStringLiteral("Back up library database"));
    // No waiting is needed, since the chooser opens and closes inside the call above.
    QVERIFY(chooser->seen);
    QCOMPARE(chooser->title, QStringLiteral("Back up library database"));
    QCOMPARE(chooser->nameFilters, QStringList { QStringLiteral("Tessary library database (*.tdb)") });
    QCOMPARE(chooser->directory, QDir::homePath());
    const QString proposed = QFileInfo(chooser->proposedFile).fileName();
    QVERIFY2(QRegularExpression(pattern).match(proposed).hasMatch(), qPrintable(proposed));
}

void TestLibraryDatabaseMaintenanceCoordinator::backupWritesAValidCopy()
{
    const QString target = m_dir->filePath(QStringLiteral("manual.tdb"));
    // The spy has to exist before the call, or the first change of availability would be missed.
    QSignalSpy availability(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::backupAvailabilityChanged);
    ModalAnswer::chooseFile(target);
    const auto done = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->backupCurrentLibrary(QStringLiteral("Back up library database"));

    // The box comes only when the job is done, so the checks below see the finished copy.
    QTRY_VERIFY_WITH_TIMEOUT(done->seen, 30000);
    QCOMPARE(done->icon, QMessageBox::Information);
    QCOMPARE(done->text, QStringLiteral("The library database backup was created at:\n%1").arg(target));
    // Exactly two changes: backup is made unavailable while the job runs and available again once
    // it ends. A third one, or the reverse order, fails.
    QCOMPARE(availability.size(), 2);
    QCOMPARE(availability.at(0).at(0).toBool(), false);
    QCOMPARE(availability.at(1).at(0).toBool(), true);
    // Opens the copy on its own, apart from the library, to show that the file is complete: SQLite
    // finds it intact and it has the 3 comics of the small library.
    LifecycleFixtures::FixtureConnection copy(target);
    QCOMPARE(copy.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(copy.value(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 3);
}

void TestLibraryDatabaseMaintenanceCoordinator::cancelledBackupDoesNothing()
{
    QSignalSpy availability(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::backupAvailabilityChanged);
    const auto chooser = ModalAnswer::chooseFile(QString());
    // Queued without a button name, this stands for a box that must not come; noneCame checks
    // below that it stayed unused.
    const auto after = ModalAnswer::answerMessage();
    m_coordinator->backupCurrentLibrary(QStringLiteral("Back up library database"));
    QVERIFY(chooser->seen);
    QVERIFY(ModalAnswer::noneCame(after));
    // Availability must not change even briefly, so a cancelled chooser has to end the operation
    // before any job starts.
    QCOMPARE(availability.size(), 0);
}

void TestLibraryDatabaseMaintenanceCoordinator::restoreBringsRowsBack()
{
    // The backup must be taken before the rows are deleted, as they are what the restore has to
    // bring back.
    const QString backup = backupNow();
    QVERIFY(!backup.isEmpty());
    // A DELETE returns no rows, so an empty result says little by itself; the next check proves
    // that the comics are gone.
    QVERIFY(MaintenanceFixtures::sql(library(), QStringLiteral("DELETE FROM comic")).isEmpty());
    QVERIFY(comicNames().isEmpty());
    // Where the automatic backups are; the chooser starts there.
    QVERIFY(QDir().mkpath(libraryDataFolderPath(library()) + QStringLiteral("/backups")));

    QSignalSpy started(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::maintenanceStarted);
    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    QSignalSpy update(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryUpdateRequested);
    const auto chooser = ModalAnswer::chooseFile(backup);
    const auto warning = ModalAnswer::answerMessage(QStringLiteral("Yes"));
    // Tells three cases apart: -1 means the question never opened, 0 that it opened before the
    // reload was requested, 1 that the reload came first, as it should. It is shared because the
    // handler runs later, from the event loop.
    auto reloadsAtQuestion = std::make_shared<qsizetype>(-1);
    const auto question = ModalAnswer::when<QMessageBox>(std::function<void(QMessageBox *, ModalAnswer::Seen &)>(
            [reloadsAtQuestion, spy = &reload](QMessageBox *box, ModalAnswer::Seen &seen) {
                // The spy lives until the test function returns, which
                // waits for this answer.
                *reloadsAtQuestion = spy->size();
                seen.text = box->text();
                box->button(QMessageBox::Yes)->click();
            }));
    // Expected course: file chooser, warning about other applications, job, reload request, then
    // the question whether to update.
    m_coordinator->restoreCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(question->seen, 30000);
    QCOMPARE(chooser->directory, libraryDataFolderPath(library()) + QStringLiteral("/backups"));
    QCOMPARE(warning->text,
             QStringLiteral("Close TessaryLibraryServer and any other Tessary application using this "
                            "library before restoring. Continue?"));
    // Cancel is the default, so that pressing Enter without reading does not start a restore.
    QCOMPARE(warning->defaultButton, QStringLiteral("Cancel"));
    QCOMPARE(started.size(), 1);
    // The restored database has to be reloaded before the user is asked anything, because the
    // question can stay open for a long time.
    QCOMPARE(*reloadsAtQuestion, 1);
    QCOMPARE(reload.at(0).at(0).toString(), m_name);
    QCOMPARE(question->text, QStringLiteral("The library database was restored successfully. Update the library now?"));
    // Sent because the question was answered with Yes.
    QCOMPARE(update.size(), 1);
    QCOMPARE(comicNames(), (QStringList { "one.cbz", "three.cbz", "two.cbz" }));
}

void TestLibraryDatabaseMaintenanceCoordinator::restoreOfATextFileFails()
{
    const QString backup = m_dir->filePath(QStringLiteral("text.tdb"));
    // 200 letters x have no SQLite header, so the file can be chosen but cannot pass as a
    // database.
    QVERIFY(LibraryFixtures::writeFile(backup, QByteArray(200, 'x')));
    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    ModalAnswer::chooseFile(backup);
    ModalAnswer::answerMessage(QStringLiteral("Yes"));
    const auto failure = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->restoreCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(failure->seen, 30000);
    QCOMPARE(failure->icon, QMessageBox::Critical);
    QCOMPARE(failure->title, m_title);
    QVERIFY(!failure->text.isEmpty());
    // The advice to restart must not appear here, since the library is still usable after this
    // failure, as the last two checks show.
    QVERIFY(!failure->text.contains(QStringLiteral("Restart TessaryLibrary")));
    // The reload is requested after a failed restore as well, and the library still has its 3
    // comics.
    QCOMPARE(reload.size(), 1);
    QCOMPARE(comicNames().size(), 3);
}

void TestLibraryDatabaseMaintenanceCoordinator::restoreOverAnInvalidDatabaseAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Yes") << QStringLiteral("Yes");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
}

// The restore stops at a current database that fails validation and asks again. Yes leads to a
// second run that may replace it; Cancel leaves the file as it was and reports that with
// invalidDatabaseRestoreCancelled.
void TestLibraryDatabaseMaintenanceCoordinator::restoreOverAnInvalidDatabaseAsksFirst()
{
    QFETCH(QString, answer);
    const QString backup = backupNow();
    QVERIFY(!backup.isEmpty());
    // Makes the outcome visible in the row count: the backup has 3 comics and the current database
    // 2, so 3 means restored and 2 means untouched.
    QVERIFY(MaintenanceFixtures::sql(library(), QStringLiteral("DELETE FROM comic WHERE fileName = 'one.cbz'"))
                    .isEmpty());
    QVERIFY(LifecycleFixtures::damageHashIndex(database()));

    QSignalSpy cancelled(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::invalidDatabaseRestoreCancelled);
    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    ModalAnswer::chooseFile(backup);
    ModalAnswer::answerMessage(QStringLiteral("Yes"));
    const auto invalid = ModalAnswer::answerMessage(answer);
    // Declines the update offered after a successful restore. With Cancel this box never comes,
    // and cleanup drops the answer.
    const auto done = ModalAnswer::answerMessage(QStringLiteral("No"));
    m_coordinator->restoreCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(invalid->seen, 30000);
    QCOMPARE(invalid->text,
             QStringLiteral("The current library database is invalid. Restore the selected backup anyway?"));
    QCOMPARE(invalid->defaultButton, QStringLiteral("Cancel"));
    if (answer == QLatin1String("Yes")) {
        // The second run was allowed to replace the invalid database.
        QTRY_VERIFY_WITH_TIMEOUT(done->seen, 30000);
        QCOMPARE(reload.size(), 1);
        QCOMPARE(comicNames().size(), 3);
        QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));
    } else {
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(reload.size(), 0);
        QCOMPARE(comicNames().size(), 2);
    }
}

void TestLibraryDatabaseMaintenanceCoordinator::repair_data()
{
    // An empty damage means an intact database. The column preserved tells whether the result must
    // name a file, present on disk, that keeps the old database.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("preserved");
    QTest::newRow("healthy") << QString() << QStringLiteral("Library database repair") << QStringLiteral("OK") << false;
    QTest::newRow("index damaged") << QStringLiteral("index") << QStringLiteral("Library database repaired")
                                   << QStringLiteral("OK") << true;
    // This box offers an update because rows may be missing after a rebuild; Yes is what makes
    // repair() expect one update request.
    QTest::newRow("table page lost") << QStringLiteral("table") << QStringLiteral("Library database rebuilt")
                                     << QStringLiteral("Yes") << true;
}

void TestLibraryDatabaseMaintenanceCoordinator::repair()
{
    QFETCH(QString, damage);
    QFETCH(QString, boxTitle);
    QFETCH(QString, answer);
    QFETCH(bool, preserved);

    using namespace LifecycleFixtures;
    if (damage == QLatin1String("index")) {
        QVERIFY(damageHashIndex(database()));
    } else if (damage == QLatin1String("table")) {
        const int page = rootPage(database(), QStringLiteral("comic_info"));
        // Page 1 of an SQLite file holds the header and the start of the schema. Overwriting it
        // would be another kind of damage than losing one table's page.
        QVERIFY(page > 1);
        // Fills the page from its first byte to its last, so nothing of the table's root page can
        // be read.
        QVERIFY(patchPage(database(), page, 0, QByteArray(pageSize(database()), '\xff')));
    }

    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    QSignalSpy update(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryUpdateRequested);
    const auto ask = ModalAnswer::answerMessage(QStringLiteral("Check and repair"));
    const auto result = ModalAnswer::answerMessage(answer);
    m_coordinator->repairLibraryDatabase();

    // The question opens inside the call, while the result below comes from the job and has to be
    // waited for.
    QVERIFY(ask->seen);
    QCOMPARE(ask->title, QStringLiteral("Library database repair"));
    QCOMPARE(ask->defaultButton, QStringLiteral("Cancel"));
    QTRY_VERIFY_WITH_TIMEOUT(result->seen, 30000);
    QCOMPARE(result->title, boxTitle);
    // One reload is requested in each of the three cases, even when there was nothing to repair.
    QCOMPARE(reload.size(), 1);
    QVERIFY(DatabaseLifecycle::isLibraryDatabaseValid(library()));

    // Takes the rest of the line after the marker: from "preserved at:\n/tmp/a.tdb\nMore" it gets
    // "/tmp/a.tdb". Without the marker section() returns an empty string, which the next check
    // counts as nothing preserved.
    const QString preservedPath
            = result->text.section(QStringLiteral("preserved at:\n"), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(!preservedPath.isEmpty() && QFileInfo::exists(preservedPath), preserved);
    if (damage.isEmpty())
        QCOMPARE(result->text, QStringLiteral("The library database is already valid."));
    if (damage == QLatin1String("table")) {
        // What the rebuild left out is told, not hidden behind "successfully".
        QVERIFY2(result->detailedText.startsWith(QStringLiteral("Rows that could not be read were left out: ")),
                 qPrintable(result->detailedText));
        QCOMPARE(update.size(), 1);
    } else {
        QCOMPARE(update.size(), 0);
    }
}

void TestLibraryDatabaseMaintenanceCoordinator::repairRefusedAtTheLockPrompt()
{
    // Damaged on purpose, so the database does need the repair that the lock then prevents.
    QVERIFY(LifecycleFixtures::damageHashIndex(database()));
    LockFixtures::LockHolder holder;
    QVERIFY(holder.start(library()));
    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    QSignalSpy failed(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::databaseSalvageFailed);
    ModalAnswer::answerMessage(QStringLiteral("Check and repair"));
    const auto prompt = ModalAnswer::answerMessage(QStringLiteral("Cancel"));
    const auto after = ModalAnswer::answerMessage();
    m_coordinator->repairLibraryDatabase();

    QTRY_VERIFY_WITH_TIMEOUT(prompt->seen, 30000);
    QVERIFY(prompt->buttons.contains(QStringLiteral("Retry")));
    // Refusing the lock is the user's choice, not a failure: no further box follows, and neither a
    // reload nor a failed salvage is reported.
    QVERIFY(ModalAnswer::noneCame(after));
    QCOMPARE(reload.size(), 0);
    QCOMPARE(failed.size(), 0);
}

void TestLibraryDatabaseMaintenanceCoordinator::damagedDatabaseOffer()
{
    QVERIFY(LifecycleFixtures::damageHashIndex(database()));
    QSignalSpy reload(m_coordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested);
    const auto offer = ModalAnswer::answerMessage(QStringLiteral("Attempt repair"));
    // The box after the offer is already the result: "Attempt repair" starts the job without the
    // "Check and repair" question that repairLibraryDatabase() asks first.
    const auto result = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->handleDamagedDatabase(m_name, m_title);

    QVERIFY(offer->seen);
    QCOMPARE(offer->title, QStringLiteral("Library database damaged"));
    QVERIFY(offer->windowModal);
    QCOMPARE(offer->buttons.size(), 3);
    QVERIFY(offer->buttons.contains(QStringLiteral("Restore a backup...")));
    QTRY_VERIFY_WITH_TIMEOUT(result->seen, 30000);
    QCOMPARE(result->title, QStringLiteral("Library database repaired"));
    QCOMPARE(reload.size(), 1);
}

int main(int argc, char **argv)
{
    // With the arguments for it, this program acts as the lock holder and returns that exit code
    // before a QApplication exists. A negative value means an ordinary test run.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestLibraryDatabaseMaintenanceCoordinator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarydatabasemaintenancecoordinator.moc"
