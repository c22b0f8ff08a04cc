// Scheduled library updates: when the schedule says an update is due, and
// the coordinator's requests, one task at a time, stop and cancel, lock
// problems kept per library, lock recovery, and one real update through
// LibraryCreator.

#include "lifecycle/lifecyclefixtures.h"

#include "library/tessarylibraries.h"
#include "lifecycle/librarymaintenancelock.h"
#include "library/librariesupdatecoordinator.h"
#include "library/updateschedule.h"
#include "util/librarypaths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Coordinator = LibrariesUpdateCoordinator;
using LifecycleFixtures::createLibraryDatabase;
using LifecycleFixtures::writeFile;

namespace {

// Tests UpdateSchedule with clock times and elapsed milliseconds passed in, so nothing waits for
// real time, and LibrariesUpdateCoordinator with FakeJobs in place of the real update and rescan
// steps. An update or rescan request answers at once with a result code while the job runs on
// another thread, so the tests use waitForTask() before they check the outcome. init() gives each
// test three fresh libraries: one, two and three. The last two tests set no job and so run the
// real steps on a new database, first freely and then with the lock held.
const QByteArray otherHostLock = "4242\nTessaryLibraryServer\nother-host.invalid\n";

QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second, ms));
}

// Gives milliseconds. Widened before multiplying, because minutes(100000) is 6000000000, more than
// a 32-bit int holds.
constexpr qint64 minutes(int n)
{
    return qint64(n) * 60 * 1000;
}

// A library job that waits until the test lets it go or it is stopped.
struct FakeJobs
{
    // Guards ran and outcome, which the job uses on its own thread. The tests set outcome without
    // it, but only before a request or after waitForTask(), when no job runs.
    QMutex mutex;
    QStringList ran;
    QSemaphore release;
    std::atomic_int cancels { 0 };
    std::atomic_int stops { 0 };
    std::atomic_bool blocking { false };
    Coordinator::JobOutcome outcome { true, QString(), {} };

    Coordinator::LibraryJob job()
    {
        // The function keeps a pointer to this object, so a FakeJobs must outlive the coordinator
        // that runs it. The tests get that by declaring it before the coordinator.
        return [this](const QString &path, QSettings &, Coordinator::JobControl &control) {
            {
                QMutexLocker locker(&mutex);
                ran << path;
            }
            std::atomic_bool ended { false };
            // The first function is the one stop() reaches and the second the one cancel()
            // reaches; both end the wait but are counted apart, so a test can tell which was
            // called.
            control.publish(
                    [this, &ended] {
                        ++stops;
                        ended = true;
                    },
                    [this, &ended] {
                        ++cancels;
                        ended = true;
                    });
            // Without blocking, the loop ends at the first test and takes no permit. With it, each
            // turn waits up to 10 ms for a permit, so a stop or cancel is noticed within about
            // that time.
            while (blocking.load() && !ended.load() && !release.tryAcquire(1, 10)) { }
            // Withdraws the two functions before returning, because they refer to ended, which is
            // gone after that.
            control.clear();
            QMutexLocker locker(&mutex);
            return outcome;
        };
    }

    QStringList ranPaths()
    {
        QMutexLocker locker(&mutex);
        return ran;
    }
};

} // namespace

class TestScheduledUpdates : public QObject
{
    Q_OBJECT

private slots:
    // Codes 0, 1, 2 and 6 stand for 30 minutes, 1, 2 and 24 hours; codes outside the range, such
    // as 7 and -1, do not fire. The limit counts as reached: 1799999 ms is too early for code 0
    // and 1800000 ms is due.
    void periodicSchedule_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("due");
        QTest::newRow("30 min not yet") << 0 << minutes(30) - 1 << false;
        QTest::newRow("30 min") << 0 << minutes(30) << true;
        QTest::newRow("1 h") << 1 << minutes(60) << true;
        QTest::newRow("2 h not yet") << 2 << minutes(119) << false;
        QTest::newRow("24 h") << 6 << minutes(24 * 60) << true;
        QTest::newRow("code 7 never") << 7 << minutes(100000) << false;
        QTest::newRow("code -1 never") << -1 << minutes(100000) << false;
    }

    void periodicSchedule()
    {
        QFETCH(int, code);
        QFETCH(qint64, elapsed);
        QFETCH(bool, due);
        UpdateSchedule schedule;
        schedule.start(at(1, 10, 0));
        UpdateSchedule::Policy policy;
        policy.periodically = true;
        policy.intervalCode = code;
        // The clock has moved two hours since start() in each row, yet the 30 minute row with
        // 1799999 ms is not due: the periodic check goes by the elapsed time passed in and not by
        // the clock.
        QCOMPARE(schedule.check(policy, elapsed, at(1, 12, 0, 30)) == UpdateSchedule::Decision::Periodic, due);
    }

    void dailyScheduleRunsOncePerDay()
    {
        UpdateSchedule::Policy policy;
        policy.daily = true;
        policy.time = QTime(3, 15);
        UpdateSchedule schedule;
        // Started before 03:15 on day 1, so that day's update is still ahead. The checks then
        // follow one schedule object over four days, and each result depends on the ones before.
        schedule.start(at(1, 3, 13, 40));
        using D = UpdateSchedule::Decision;
        QCOMPARE(schedule.check(policy, 0, at(1, 3, 14, 40)), D::None);
        QCOMPARE(schedule.check(policy, 0, at(1, 3, 15, 0, 500)), D::Daily);
        // A drifting tick lands in the same minute again.
        QCOMPARE(schedule.check(policy, 0, at(1, 3, 15, 59, 900)), D::None);
        QCOMPARE(schedule.check(policy, 0, at(1, 3, 17, 0)), D::None);
        QCOMPARE(schedule.check(policy, 0, at(1, 23, 59, 30)), D::None);
        // The next day a tick skips the minute: the update still runs, once.
        QCOMPARE(schedule.check(policy, 0, at(2, 3, 14, 59, 990)), D::None);
        // The ticks at 03:14:59.990 and 03:16:00.010 are 60.02 seconds apart, so none falls inside
        // the minute 03:15. The run is due at the first tick after it.
        QCOMPARE(schedule.check(policy, 0, at(2, 3, 16, 0, 10)), D::Daily);
        QCOMPARE(schedule.check(policy, 0, at(2, 3, 17, 0, 10)), D::None);
        // Disabled, then enabled again the next day.
        policy.daily = false;
        QCOMPARE(schedule.check(policy, 0, at(3, 3, 15, 10)), D::None);
        policy.daily = true;
        QCOMPARE(schedule.check(policy, 0, at(4, 3, 15, 10)), D::Daily);
    }

    void dailyScheduleEdges()
    {
        using D = UpdateSchedule::Decision;
        UpdateSchedule::Policy policy;
        policy.daily = true;
        policy.time = QTime(3, 15);

        // Started after the minute: today's update is not caught up.
        UpdateSchedule late;
        late.start(at(1, 3, 15, 30));
        QCOMPARE(late.check(policy, 0, at(1, 3, 16, 30)), D::None);
        QCOMPARE(late.check(policy, 0, at(2, 3, 15, 30)), D::Daily);

        // Periodic and daily at one tick: one update, and the day's is done.
        policy.periodically = true;
        policy.intervalCode = 0;
        UpdateSchedule both;
        both.start(at(1, 2, 40));
        // 35 minutes exceed the 30 of code 0 at 03:15:05, when the daily time has come too.
        // Periodic is returned, and the next check 45 seconds later in the same minute gives None,
        // so the day counts as served.
        QCOMPARE(both.check(policy, minutes(35), at(1, 3, 15, 5)), D::Periodic);
        QCOMPARE(both.check(policy, 1000, at(1, 3, 15, 50)), D::None);
        // A periodic code that never fires leaves the daily check working.
        policy.intervalCode = 7;
        UpdateSchedule never;
        never.start(at(1, 3, 0));
        QCOMPARE(never.check(policy, minutes(100000), at(1, 3, 15, 20)), D::Daily);

        // An invalid time never matches.
        policy.time = QTime();
        UpdateSchedule invalid;
        invalid.start(at(1, 0, 0));
        // A default QTime is invalid, not midnight. The check is made at 00:00:30, where a time
        // mistaken for 00:00 would fire.
        QCOMPARE(invalid.check(policy, 0, at(1, 0, 0, 30)), D::None);
    }

    void policyFromSettings()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        // readPolicy() looks for its keys in the group that is open, here an empty one. Without
        // values both schedules are off, and the time is midnight, which is valid and would run if
        // daily were on.
        UpdateSchedule::Policy defaults = UpdateSchedule::readPolicy(settings);
        QVERIFY(!defaults.periodically);
        QCOMPARE(defaults.intervalCode, 2);
        QVERIFY(!defaults.daily);
        QCOMPARE(defaults.time, QTime(0, 0));

        settings.setValue(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY"), true);
        settings.setValue(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 5);
        settings.setValue(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME"), true);
        settings.setValue(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME"), QStringLiteral("03:15"));
        settings.sync();
        QSettings reread(settings.fileName(), QSettings::IniFormat);
        reread.beginGroup(QStringLiteral("libraryConfig"));
        const UpdateSchedule::Policy policy = UpdateSchedule::readPolicy(reread);
        QVERIFY(policy.periodically);
        QCOMPARE(policy.intervalCode, 5);
        QVERIFY(policy.daily);
        QCOMPARE(policy.time, QTime(3, 15));
        // A value that cannot be read as a time gives an invalid QTime and not the midnight
        // default, so it never runs, as dailyScheduleEdges() checks.
        reread.setValue(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME"), QStringLiteral("25:99"));
        QVERIFY(!UpdateSchedule::readPolicy(reread).time.isValid());
    }

    // Runs before each test. The list is built without loading the saved one first, so that save()
    // leaves only these three libraries and nothing from the test before.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        TessaryLibraries libraries;
        for (const QString &name : { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }) {
            QVERIFY(QDir().mkpath(libraryDataFolderPath(path(name))));
            libraries.addLibrary(name, path(name));
        }
        QVERIFY(libraries.save());
        m_settings = std::make_unique<QSettings>(TessaryLibraries::settingsFilePath(), QSettings::IniFormat);
        m_settings->beginGroup(QStringLiteral("libraryConfig"));
        // Not loaded here. The tests ask it for ids only after they have made a Coordinator with
        // it.
        m_libraries = std::make_unique<TessaryLibraries>();
    }

    void cleanup()
    {
        m_settings.reset();
        m_libraries.reset();
        m_root.reset();
    }

    void requestChecksInOrder()
    {
        bool allowed = false;
        FakeJobs jobs;
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [&allowed] { return allowed; });
        coordinator.setUpdateJob(jobs.job());
        const int one = m_libraries->getId(QStringLiteral("one"));

        // An unknown id is reported even though updates are not allowed: the library is looked up
        // before the permission counts.
        QCOMPARE(coordinator.updateSingleLibrary(999), Coordinator::LibraryNotFound);
        QCOMPARE(coordinator.updateSingleLibrary(one), Coordinator::NotAllowed);
        QCOMPARE(coordinator.updateLibraries(), Coordinator::NotAllowed);
        QCOMPARE(coordinator.recoverMaintenanceLock(999, QString()), Coordinator::LibraryNotFound);
        QVERIFY(!coordinator.isUpdateRunning());

        allowed = true;
        // Holds the job, so the requests that follow surely meet a running task.
        jobs.blocking = true;
        QCOMPARE(coordinator.updateSingleLibrary(one), Coordinator::Started);
        QVERIFY(coordinator.isUpdateRunning());
        allowed = false;
        // A running task comes before both other checks: id 999 does not exist and allowed is
        // false again, and still the answer is AlreadyRunning.
        QCOMPARE(coordinator.updateSingleLibrary(999), Coordinator::AlreadyRunning);
        QCOMPARE(coordinator.updateLibraries(), Coordinator::AlreadyRunning);
        QCOMPARE(coordinator.rescanLibraryXml(one), Coordinator::AlreadyRunning);
        QCOMPARE(coordinator.recoverMaintenanceLock(one, QString()), Coordinator::AlreadyRunning);
        // One permit lets the one held job end. Had one of the refused requests started an update,
        // its path would show in the list below.
        jobs.release.release();
        coordinator.waitForTask();
        QVERIFY(!coordinator.isUpdateRunning());
        QCOMPARE(jobs.ranPaths(), QStringList { path(QStringLiteral("one")) });
    }

    void updatesAllInListOrder()
    {
        FakeJobs jobs;
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        coordinator.setUpdateJob(jobs.job());
        QSignalSpy started(&coordinator, &Coordinator::updateStarted);
        QSignalSpy ended(&coordinator, &Coordinator::updateEnded);
        QCOMPARE(coordinator.updateLibraries(), Coordinator::Started);
        coordinator.waitForTask();
        QCOMPARE(jobs.ranPaths(), (QStringList { path(QStringLiteral("one")), path(QStringLiteral("two")),
                                                 path(QStringLiteral("three")) }));
        QCOMPARE(started.size(), 1);
        QCOMPARE(ended.size(), 1);
        QVERIFY(coordinator.librariesStatus().isEmpty());
    }

    // A library registered by another program after the coordinator was
    // made is updatable at once, alone and in "update all"; one removed
    // meanwhile is no longer found.
    void listIsReadBeforeEveryRequest()
    {
        FakeJobs jobs;
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        coordinator.setUpdateJob(jobs.job());
        const int one = m_libraries->getId(QStringLiteral("one"));

        int four = 0;
        {
            TessaryLibraries other;
            other.load();
            QVERIFY(QDir().mkpath(libraryDataFolderPath(path(QStringLiteral("four")))));
            other.addLibrary(QStringLiteral("four"), path(QStringLiteral("four")));
            other.remove(QStringLiteral("one"));
            QVERIFY(other.save());
            four = other.getId(QStringLiteral("four"));
        }
        QCOMPARE(coordinator.updateSingleLibrary(four), Coordinator::Started);
        coordinator.waitForTask();
        QCOMPARE(jobs.ranPaths(), QStringList { path(QStringLiteral("four")) });
        QCOMPARE(coordinator.updateSingleLibrary(one), Coordinator::LibraryNotFound);

        QCOMPARE(coordinator.updateLibraries(), Coordinator::Started);
        coordinator.waitForTask();
        // The first "four" is from the single update. Updating all added two, three and four, in
        // list order and without the removed one.
        QCOMPARE(jobs.ranPaths(), (QStringList { path(QStringLiteral("four")), path(QStringLiteral("two")),
                                                 path(QStringLiteral("three")), path(QStringLiteral("four")) }));
    }

    void cancelAbandonsTheRest()
    {
        FakeJobs jobs;
        jobs.blocking = true;
        // A failure that would otherwise be recorded.
        jobs.outcome = { false, QStringLiteral("interrupted"), { 1, true, QStringLiteral("x"), QString() } };
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        coordinator.setUpdateJob(jobs.job());
        QSignalSpy ended(&coordinator, &Coordinator::updateEnded);
        QCOMPARE(coordinator.updateLibraries(), Coordinator::Started);
        // Waits until the first library is in its job, so that cancel() meets a running job and
        // not one yet to start.
        QTRY_COMPARE(jobs.ranPaths().size(), 1);
        coordinator.cancel();
        coordinator.waitForTask();
        QCOMPARE(jobs.cancels.load(), 1);
        // Still one path: two and three were never begun, though updateEnded comes as usual. The
        // failure that the job returned is not recorded either.
        QCOMPARE(jobs.ranPaths().size(), 1);
        QCOMPARE(ended.size(), 1);
        QVERIFY(coordinator.librariesStatus().isEmpty());

        // stop() reaches the job the same way and the next request starts afresh.
        QCOMPARE(coordinator.updateLibraries(), Coordinator::Started);
        QTRY_COMPARE(jobs.ranPaths().size(), 2);
        coordinator.stop();
        coordinator.waitForTask();
        QCOMPARE(jobs.stops.load(), 1);
        QCOMPARE(jobs.ranPaths().size(), 2);
    }

    void lockProblemsAreKeptPerLibrary()
    {
        FakeJobs jobs;
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        coordinator.setUpdateJob(jobs.job());
        coordinator.setRescanJob(jobs.job());
        const int two = m_libraries->getId(QStringLiteral("two"));
        const int three = m_libraries->getId(QStringLiteral("three"));

        // After the number in the inner braces come true for a lock shown as busy or false for a
        // stale one, the owner's text and a recovery token. Changing outcome between requests
        // works because waitForTask() follows each start.
        jobs.outcome = { false, QStringLiteral("busy"), { 1, true, QStringLiteral("A (PID 1) on h"), QStringLiteral("t") } };
        QCOMPARE(coordinator.updateSingleLibrary(three), Coordinator::Started);
        coordinator.waitForTask();
        jobs.outcome = { false, QStringLiteral("stale"), { 1, false, QStringLiteral("B (PID 2) on h"), QStringLiteral("tok") } };
        QCOMPARE(coordinator.rescanLibraryXml(two), Coordinator::Started);
        coordinator.waitForTask();
        // Not a lock held by another owner: logged only.
        jobs.outcome = { false, QStringLiteral("no db"), { 0, false, QString(), QString() } };
        QCOMPARE(coordinator.updateSingleLibrary(m_libraries->getId(QStringLiteral("one"))), Coordinator::Started);
        coordinator.waitForTask();

        const QJsonArray status = coordinator.librariesStatus();
        QCOMPARE(status.size(), 2);
        // The entry of two comes first although three failed before it: the entries follow the
        // order of the libraries, not that of the failures.
        const QJsonObject stale = status.at(0).toObject();
        QCOMPARE(stale.value(QStringLiteral("library_id")).toInt(), two);
        QCOMPARE(stale.value(QStringLiteral("operation")).toString(), QStringLiteral("rescan-xml"));
        QCOMPARE(stale.value(QStringLiteral("state")).toString(), QStringLiteral("stale"));
        QCOMPARE(stale.value(QStringLiteral("recovery_token")).toString(), QStringLiteral("tok"));
        const QJsonObject busy = status.at(1).toObject();
        QCOMPARE(busy.value(QStringLiteral("library_id")).toInt(), three);
        QCOMPARE(busy.value(QStringLiteral("operation")).toString(), QStringLiteral("update"));
        QCOMPARE(busy.value(QStringLiteral("state")).toString(), QStringLiteral("busy"));
        QCOMPARE(busy.value(QStringLiteral("owner")).toString(), QStringLiteral("A (PID 1) on h"));
        // The job did give the token t, but a busy lock is not open to recovery, so none is shown.
        QVERIFY(!busy.contains(QStringLiteral("recovery_token")));

        // The next run of a library clears its entry.
        jobs.outcome = { true, QString(), {} };
        QCOMPARE(coordinator.updateSingleLibrary(three), Coordinator::Started);
        coordinator.waitForTask();
        QCOMPARE(coordinator.librariesStatus().size(), 1);
    }

    void rescanNeedsAJob()
    {
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        // An empty function stands for no rescan step. The permission is granted here, so
        // NotAllowed can only come from the missing job, and an unknown id is still reported
        // first.
        coordinator.setRescanJob({});
        QCOMPARE(coordinator.rescanLibraryXml(999), Coordinator::LibraryNotFound);
        QCOMPARE(coordinator.rescanLibraryXml(m_libraries->getId(QStringLiteral("one"))), Coordinator::NotAllowed);
        QVERIFY(!coordinator.isUpdateRunning());
    }

    void missingFolderIsSkipped()
    {
        FakeJobs jobs;
        QVERIFY(QDir(path(QStringLiteral("two"))).removeRecursively());
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        coordinator.setUpdateJob(jobs.job());
        QCOMPARE(coordinator.updateLibraries(), Coordinator::Started);
        coordinator.waitForTask();
        QCOMPARE(jobs.ranPaths(), (QStringList { path(QStringLiteral("one")), path(QStringLiteral("three")) }));
    }

    void recoverMaintenanceLock()
    {
        // recoverMaintenanceLock() does its work within the call, so its effects are checked
        // without waitForTask(). Started here means that the lock has been cleared or was not
        // held.
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        const int one = m_libraries->getId(QStringLiteral("one"));
        const QString lockFile = libraryDataFolderPath(path(QStringLiteral("one"))) + QStringLiteral("/maintenance.lock");

        // Nothing held: recovered at once.
        QCOMPARE(coordinator.recoverMaintenanceLock(one, QString()), Coordinator::Started);

        // Held by a live owner (this process).
        {
            LibraryMaintenanceLock held(path(QStringLiteral("one")));
            QVERIFY(held.tryLock(false));
            QCOMPARE(coordinator.recoverMaintenanceLock(one, QStringLiteral("anything")), Coordinator::LockUnavailable);
            const QJsonObject status = coordinator.librariesStatus().at(0).toObject();
            QCOMPARE(status.value(QStringLiteral("state")).toString(), QStringLiteral("busy"));
            QVERIFY(!status.contains(QStringLiteral("recovery_token")));
        }

        // Stale (another host's): a wrong token shows the current one.
        QVERIFY(writeFile(lockFile, otherHostLock));
        QCOMPARE(coordinator.recoverMaintenanceLock(one, QStringLiteral("wrong")), Coordinator::LockUnavailable);
        const QJsonObject stale = coordinator.librariesStatus().at(0).toObject();
        QCOMPARE(stale.value(QStringLiteral("state")).toString(), QStringLiteral("stale"));
        // The token is read from the status and not known beforehand. The refused call is what
        // puts it there, and passing it back shows that the caller means the lock now in place.
        const QString token = stale.value(QStringLiteral("recovery_token")).toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(coordinator.recoverMaintenanceLock(one, token), Coordinator::Started);
        QVERIFY(coordinator.librariesStatus().isEmpty());
        QVERIFY(!QFile::exists(lockFile));
    }

    // The real update step: an empty library updates; one whose lock another
    // owner holds fails and is listed busy.
    void libraryCreatorUpdate()
    {
        QVERIFY(createLibraryDatabase(path(QStringLiteral("one"))));
        // No job is set, so the coordinator runs its own update step.
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        const int one = m_libraries->getId(QStringLiteral("one"));
        QCOMPARE(coordinator.updateSingleLibrary(one), Coordinator::Started);
        coordinator.waitForTask();
        QVERIFY(coordinator.librariesStatus().isEmpty());

        LibraryMaintenanceLock held(path(QStringLiteral("one")));
        QVERIFY(held.tryLock(false));
        // Started is returned although the lock is held: the job meets the lock later, and the
        // failure shows only in the status.
        QCOMPARE(coordinator.updateSingleLibrary(one), Coordinator::Started);
        coordinator.waitForTask();
        const QJsonArray status = coordinator.librariesStatus();
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("busy"));
    }

    // The real rescan step: the same lock problem, recorded for the rescan.
    void xmlInfoRescan()
    {
        QVERIFY(createLibraryDatabase(path(QStringLiteral("two"))));
        Coordinator coordinator(m_settings.get(), m_libraries.get(), [] { return true; });
        const int two = m_libraries->getId(QStringLiteral("two"));
        QCOMPARE(coordinator.rescanLibraryXml(two), Coordinator::Started);
        coordinator.waitForTask();
        QVERIFY(coordinator.librariesStatus().isEmpty());

        // Taken after the first rescan has ended, and held by this process, so it is busy and not
        // stale.
        LibraryMaintenanceLock held(path(QStringLiteral("two")));
        QVERIFY(held.tryLock(false));
        QCOMPARE(coordinator.rescanLibraryXml(two), Coordinator::Started);
        coordinator.waitForTask();
        const QJsonArray status = coordinator.librariesStatus();
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).toObject().value(QStringLiteral("operation")).toString(), QStringLiteral("rescan-xml"));
        QCOMPARE(status.at(0).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("busy"));
    }

private:
    // Valid only between init() and cleanup(), while m_root exists.
    QString path(const QString &name) const { return m_root->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<TessaryLibraries> m_libraries;
};

QTEST_GUILESS_MAIN(TestScheduledUpdates)
#include "tst_scheduledupdates.moc"
