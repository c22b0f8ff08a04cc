/*
 * Turns update and rescan requests, and the ticks of a policy timer, into one background task that
 * works through libraries one after the other. A request reloads the list, is checked, and hands
 * startTask() plain paths, so the pooled thread never touches the list object. Each library's job
 * runs behind a JobControl, whose callbacks stop() and cancel() call from other threads. Three
 * mutexes split the shared state: one for the task's future, one for the callbacks of the current
 * job, one for the lock problems kept per library path. No method here holds two of them at once.
 */
#include "library/librariesupdatecoordinator.h"

#include "db/databasemanagement.h"
#include "library/librarieslistlock.h"
#include "library/librarycreator.h"
#include "library/tessarylibraries.h"
#include "library/xmlinfolibraryscanner.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

constexpr int checkIntervalMs = 60000;
// The requests run on the owner's thread and an HTTP handler waits for them:
// a list another program is changing is waited for a moment only.
constexpr int listLockWaitMs = 2000;

// These words go into the log and into the "operation" field of a library's status.
QString operationName(bool rescan)
{
    return rescan ? QStringLiteral("rescan-xml") : QStringLiteral("update");
}

} // namespace

// stop() and cancel() set m_cancelled before they take this mutex. So either they find the
// callbacks stored here, or this method sees the flag and cancels the job itself; no request falls
// in between. A stop() that came before the job published therefore ends in a cancel as well.
void LibrariesUpdateCoordinator::JobControl::publish(std::function<void()> stop, std::function<void()> cancel)
{
    QMutexLocker locker(&m_coordinator->m_workerMutex);
    m_coordinator->m_currentJob = this;
    m_coordinator->m_currentStop = std::move(stop);
    m_coordinator->m_currentCancel = std::move(cancel);
    if (m_coordinator->m_cancelled.load()) {
        m_cancelRequested.store(true);
        m_coordinator->m_currentCancel();
    }
}

void LibrariesUpdateCoordinator::JobControl::clear()
{
    QMutexLocker locker(&m_coordinator->m_workerMutex);
    // The jobs here clear themselves and runLibraryJob() clears once more; the second call finds
    // another job or none and changes nothing.
    if (m_coordinator->m_currentJob != this)
        return;
    m_coordinator->m_currentJob = nullptr;
    m_coordinator->m_currentStop = nullptr;
    m_coordinator->m_currentCancel = nullptr;
}

// File name, format and group are copied because runLibraryJob() builds its own QSettings from
// them on the pooled thread, where the owner's object must not be used.
LibrariesUpdateCoordinator::LibrariesUpdateCoordinator(QSettings *settings, TessaryLibraries *libraries,
                                                       CanStartUpdate canStartUpdate, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_settingsFile(settings->fileName())
    , m_settingsFormat(settings->format())
    , m_settingsGroup(settings->group())
    , m_libraries(libraries)
    , m_canStartUpdate(std::move(canStartUpdate))
    , m_updateJob(&LibrariesUpdateCoordinator::runLibraryCreatorUpdate)
    , m_rescanJob(&LibrariesUpdateCoordinator::runXmlInfoRescan)
{
    m_libraries->load();
    m_pool.setMaxThreadCount(1);
    // Precise, so that a tick falls in every minute of the daily update.
    m_checkTimer.setTimerType(Qt::PreciseTimer);
    m_checkTimer.setInterval(checkIntervalMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &LibrariesUpdateCoordinator::checkUpdatePolicy);
}

// The task's lambda uses this object, so it must have ended before the members go. stop() comes
// before the waits; otherwise they would last until every remaining library was done.
LibrariesUpdateCoordinator::~LibrariesUpdateCoordinator()
{
    m_checkTimer.stop();
    stop();
    waitForTask();
    m_pool.waitForDone();
}

void LibrariesUpdateCoordinator::setUpdateJob(LibraryJob job)
{
    m_updateJob = std::move(job);
}

void LibrariesUpdateCoordinator::setRescanJob(LibraryJob job)
{
    m_rescanJob = std::move(job);
}

// Success means that the creator emitted updated; a run that ends without it counts as failed,
// with the database's message if one came and a general one otherwise.
LibrariesUpdateCoordinator::JobOutcome LibrariesUpdateCoordinator::runLibraryCreatorUpdate(const QString &libraryPath,
                                                                                           QSettings &settings,
                                                                                           JobControl &control)
{
    LibraryCreator creator(&settings);
    creator.updateLibrary(libraryPath, libraryDataFolderPath(libraryPath));
    QString failure;
    bool updated = false;
    // Direct: the creator's thread writes them, this one reads them after wait().
    QObject::connect(&creator, &LibraryCreator::failedOpeningDB,
                     [&failure](const QString &message) { failure = message; });
    QObject::connect(&creator, &LibraryCreator::updated, [&updated] { updated = true; });
    // The callbacks hold the local creator by reference. clear() must run before this function
    // returns: it waits for a callback in progress and keeps later ones from reaching a destroyed
    // object.
    control.publish([&creator] { creator.stop(); }, [&creator] { creator.cancel(); });
    creator.start();
    creator.wait();
    control.clear();

    JobOutcome outcome;
    outcome.succeeded = updated;
    outcome.message = failure.isEmpty() ? QStringLiteral("the update did not complete") : failure;
    outcome.lockFailure = creator.lockFailure();
    return outcome;
}

// Unlike the update, a rescan has no success signal to wait for: an empty error text after the
// thread has ended is the success.
LibrariesUpdateCoordinator::JobOutcome
LibrariesUpdateCoordinator::runXmlInfoRescan(const QString &libraryPath, QSettings &settings, JobControl &control)
{
    Q_UNUSED(settings);
    Tessary::XMLInfoLibraryScanner scanner;
    // Set up first: the set-up clears earlier stop and cancel requests.
    scanner.scanLibrary(libraryPath, libraryDataFolderPath(libraryPath));
    control.publish([&scanner] { scanner.stop(); }, [&scanner] { scanner.cancel(); });
    scanner.start();
    scanner.wait();
    control.clear();

    JobOutcome outcome;
    outcome.message = scanner.error();
    outcome.succeeded = outcome.message.isEmpty();
    outcome.lockFailure = scanner.lockFailure();
    return outcome;
}

void LibrariesUpdateCoordinator::startSchedule()
{
    // The clock must run before the first tick, since elapsed() has no defined value on a clock
    // that was never started.
    m_intervalClock.start();
    m_schedule.start(QDateTime::currentDateTime());
    m_checkTimer.start();
}

QString LibrariesUpdateCoordinator::libraryPath(int id) const
{
    return m_libraries->getPath(id);
}

void LibrariesUpdateCoordinator::reloadLibraries()
{
    // Libraries are created, added and removed by other programs (and by
    // the console commands) while this one runs; every request and every
    // scheduled run works on the list as it is now.
    LibrariesListLock lock;
    // A time-out does not refuse the request: the lock protects changes of the list, and here it
    // is only read. The lock is let go when the method returns.
    if (!lock.lock(listLockWaitMs))
        QLOG_DEBUG() << "The list of libraries is being changed by another program; reading it as it is";
    m_libraries->load();
}

LibrariesUpdateCoordinator::UpdateRequestResult LibrariesUpdateCoordinator::updateLibraries()
{
    // A quick way out that spares the reload; the binding check is the one startTask() makes under
    // its mutex.
    if (isUpdateRunning())
        return AlreadyRunning;
    reloadLibraries();
    if (!m_canStartUpdate())
        return NotAllowed;
    return startTask(Operation::Update, {});
}

LibrariesUpdateCoordinator::UpdateRequestResult LibrariesUpdateCoordinator::updateSingleLibrary(int id)
{
    return startLibraryTask(Operation::Update, id);
}

LibrariesUpdateCoordinator::UpdateRequestResult LibrariesUpdateCoordinator::rescanLibraryXml(int libraryId)
{
    return startLibraryTask(Operation::RescanXml, libraryId);
}

// The order of the checks decides the answer: an unknown id gives LibraryNotFound even while
// updates are not allowed, and a running task gives AlreadyRunning whatever the id.
LibrariesUpdateCoordinator::UpdateRequestResult LibrariesUpdateCoordinator::startLibraryTask(Operation operation,
                                                                                             int id)
{
    if (isUpdateRunning())
        return AlreadyRunning;
    reloadLibraries();
    const QString path = libraryPath(id);
    if (path.isEmpty())
        return LibraryNotFound;
    if (!m_canStartUpdate())
        return NotAllowed;
    // Calling an empty std::function would throw on the pooled thread, so a missing rescan job is
    // refused here.
    if (operation == Operation::RescanXml && !m_rescanJob) {
        QLOG_ERROR() << "Library XML rescan is not available";
        return NotAllowed;
    }
    return startTask(operation, { path });
}

// Check and start happen under one mutex, so two callers cannot both start a task. An empty path
// list means every library in the list, resolved here on the caller's thread.
LibrariesUpdateCoordinator::UpdateRequestResult LibrariesUpdateCoordinator::startTask(Operation operation,
                                                                                      const QStringList &paths)
{
    QMutexLocker locker(&m_taskMutex);
    if (m_task.isValid() && !m_task.isFinished())
        return AlreadyRunning;
    // A stop() or cancel() leaves the flag set, even when no task was running; without this reset
    // the new task would skip all its libraries.
    m_cancelled.store(false);
    QStringList targets = paths;
    if (targets.isEmpty()) {
        const QStringList names = m_libraries->getNames();
        for (const QString &name : names)
            targets << m_libraries->getPath(name);
    }
    // After a stop the loop still runs out, skipping the rest, so updateEnded follows
    // updateStarted. It is emitted from inside the task: a slot run directly on that thread still
    // sees isUpdateRunning() as true.
    m_task = QtConcurrent::run(&m_pool, [this, operation, targets] {
        emit updateStarted();
        for (const QString &path : targets) {
            if (!m_cancelled.load())
                runLibraryJob(operation, path);
        }
        emit updateEnded();
    });
    return Started;
}

void LibrariesUpdateCoordinator::runLibraryJob(Operation operation, const QString &path)
{
    const bool rescan = operation == Operation::RescanXml;
    // An old lock problem goes before the new attempt, so what librariesStatus() shows comes from
    // the latest one.
    clearLibraryStatus(path);
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        if (rescan) {
            QLOG_ERROR() << "Library XML rescan failed: folder not found:" << path;
        } else {
            QLOG_ERROR() << "Library update failed: folder not found:" << path;
        }
        return;
    }
    // Only the job gets the cleaned path. The status stays under the path as the list spells it,
    // because librariesStatus() looks it up that way: for "/a/../b/" the job gets "/b", the status
    // key remains "/a/../b/".
    const QString cleanPath = QDir::cleanPath(folder.absoluteFilePath());
    // The job's own settings object: a QSettings object is not to be used by
    // two threads, and the owner keeps using its own.
    QSettings settings(m_settingsFile, m_settingsFormat);
    if (!m_settingsGroup.isEmpty())
        settings.beginGroup(m_settingsGroup);

    JobControl control(this);
    const LibraryJob &job = rescan ? m_rescanJob : m_updateJob;
    const JobOutcome outcome = job(cleanPath, settings, control);
    control.clear();
    // A job cut short also comes back as not succeeded; that is no failure to report. m_cancelled
    // covers stop(), which does not mark the JobControl.
    if (control.cancelRequested() || m_cancelled.load())
        return;
    if (!outcome.succeeded)
        reportFailure(path, operationName(rescan), outcome.message, outcome.lockFailure);
}

void LibrariesUpdateCoordinator::reportFailure(const QString &path, const QString &operation, const QString &message,
                                               const MaintenanceLockFailure &failure)
{
    QLOG_ERROR().noquote() << "Library" << operation << "failed:" << path << message;
    // Every failure is logged, but only lock error 1, the value recoverMaintenanceLock() tests as
    // well, leaves a status entry.
    if (failure.error == 1)
        recordLockStatus(path, operation, failure);
}

void LibrariesUpdateCoordinator::recordLockStatus(const QString &path, const QString &operation,
                                                  const MaintenanceLockFailure &failure)
{
    QJsonObject status;
    status.insert(QStringLiteral("operation"), operation);
    status.insert(QStringLiteral("state"), failure.ownerActive ? QStringLiteral("busy") : QStringLiteral("stale"));
    status.insert(QStringLiteral("owner"), failure.ownerDescription);
    // The token is handed out only for a stale lock; a client shows it again to
    // recoverMaintenanceLock(). While the owner is active there is nothing to take over.
    if (!failure.ownerActive)
        status.insert(QStringLiteral("recovery_token"), failure.recoveryToken);
    QMutexLocker locker(&m_statusMutex);
    m_status.insert(path, status);
}

void LibrariesUpdateCoordinator::clearLibraryStatus(const QString &path)
{
    QMutexLocker locker(&m_statusMutex);
    m_status.remove(path);
}

// The flag keeps further libraries from starting, the callback ends the current one. The callback
// runs with m_workerMutex held, so it must not call publish() or clear(): the mutex is not
// recursive and would deadlock.
void LibrariesUpdateCoordinator::stop()
{
    m_cancelled.store(true);
    QMutexLocker locker(&m_workerMutex);
    if (m_currentStop)
        m_currentStop();
}

void LibrariesUpdateCoordinator::cancel()
{
    m_cancelled.store(true);
    QMutexLocker locker(&m_workerMutex);
    if (m_currentCancel) {
        // Marked before the callback runs, so that the job's end, however soon, is already known
        // as cancelled.
        m_currentJob->m_cancelRequested.store(true);
        m_currentCancel();
    }
}

bool LibrariesUpdateCoordinator::isUpdateRunning() const
{
    QMutexLocker locker(&m_taskMutex);
    return m_task.isValid() && !m_task.isFinished();
}

void LibrariesUpdateCoordinator::waitForTask()
{
    QFuture<void> task;
    {
        // Only the copy of the future is taken under the mutex. Waiting with it held would block
        // isUpdateRunning() on other threads until the task ended.
        QMutexLocker locker(&m_taskMutex);
        task = m_task;
    }
    if (task.isValid())
        task.waitForFinished();
}

// Tries the lock in the ordinary way first; if that works, nobody holds it and the token is not
// looked at. Started here means that the recovery succeeded, not that a task runs.
LibrariesUpdateCoordinator::UpdateRequestResult
LibrariesUpdateCoordinator::recoverMaintenanceLock(int libraryId, const QString &recoveryToken, QString *errorMessage)
{
    if (isUpdateRunning())
        return AlreadyRunning;
    reloadLibraries();
    const QString path = libraryPath(libraryId);
    if (path.isEmpty())
        return LibraryNotFound;
    if (!m_canStartUpdate())
        return NotAllowed;

    LibraryMaintenanceLock lock(path);
    if (!lock.tryLock(false)) {
        if (lock.error() != 1)
            return LockUnavailable;
        // The token must match the lock as it is now. If the caller shows "A" but the lock
        // meanwhile carries "B", the status is renewed with "B" when the lock is stale, and the
        // caller has to ask again.
        if (lock.ownerActive() || recoveryToken != lock.recoveryToken()) {
            QString operation = QStringLiteral("update");
            {
                // The inner block lets the mutex go before recordLockStatus() takes it again. The
                // operation noted earlier is kept; "update" stands in when there is none.
                QMutexLocker locker(&m_statusMutex);
                operation = m_status.value(path).value(QStringLiteral("operation")).toString(operation);
            }
            recordLockStatus(path, operation,
                             MaintenanceLockFailure { lock.error(), lock.ownerActive(), lock.ownerDescription(),
                                                      lock.recoveryToken() });
            return LockUnavailable;
        }
        if (!lock.tryLock(true)) {
            if (errorMessage)
                *errorMessage = lock.errorString();
            return RecoveryFailed;
        }
    }
    // Runs while the lock object is still in scope. The status is cleared only afterwards, so a
    // failed restore leaves the entry visible.
    if (!DatabaseLifecycle::resumeInterruptedRestore(path, errorMessage, true))
        return RecoveryFailed;
    QLOG_INFO() << "Library maintenance lock recovered:" << path;
    clearLibraryStatus(path);
    return Started;
}

QJsonArray LibrariesUpdateCoordinator::librariesStatus() const
{
    QJsonArray result;
    QMutexLocker locker(&m_statusMutex);
    // Walking the list rather than the map gives list order and leaves out entries whose path is
    // no longer in the list.
    const QStringList names = m_libraries->getNames();
    for (const QString &name : names) {
        const auto status = m_status.constFind(m_libraries->getPath(name));
        if (status == m_status.constEnd())
            continue;
        QJsonObject entry = *status;
        entry.insert(QStringLiteral("library_id"), m_libraries->getId(name));
        result.append(entry);
    }
    return result;
}

// The policy is read anew at each tick, so a changed setting needs no restart of the schedule.
void LibrariesUpdateCoordinator::checkUpdatePolicy()
{
    const UpdateSchedule::Policy policy = UpdateSchedule::readPolicy(*m_settings);
    switch (m_schedule.check(policy, m_intervalClock.elapsed(), QDateTime::currentDateTime())) {
    case UpdateSchedule::Decision::Periodic:
        // The clock restarts from 0 whether or not the update then starts, so a periodic run
        // refused as AlreadyRunning still begins a new interval. A daily run leaves the clock
        // alone.
        m_intervalClock.restart();
        updateLibraries();
        break;
    case UpdateSchedule::Decision::Daily:
        updateLibraries();
        break;
    case UpdateSchedule::Decision::None:
        break;
    }
}
