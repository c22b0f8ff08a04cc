#pragma once

#include "library/maintenancelockfailure.h"
#include "library/updateschedule.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>

class TessaryLibraries;

// Runs library updates and ComicInfo.xml rescans in the background, one task
// at a time, on its own schedule (the update policy of the settings, checked
// every minute once the owner calls startSchedule()), on explicit requests of
// the owner and the HTTP API, and recovers stale maintenance locks on
// request. Keeps per library the last maintenance-lock problem that kept an
// update or rescan from running.
//
// Lives on the owner's thread, where the requests, the timer and
// librariesStatus() run; isUpdateRunning(), stop() and cancel() may be called
// from any thread. A task runs on a pooled thread of the coordinator's own
// and drives one library job after the other; updateStarted and updateEnded
// are emitted there. The library jobs touch the library folders and
// databases.
class LibrariesUpdateCoordinator : public QObject
{
    Q_OBJECT

public:
    enum UpdateRequestResult {
        Started = 0,
        AlreadyRunning = 1,
        NotAllowed = 2,
        LibraryNotFound = 3,
        LockUnavailable = 4,
        RecoveryFailed = 5,
    };
    Q_ENUM(UpdateRequestResult)

    // Whether an update may start now (the library manager refuses while a
    // dialog edits comics; the headless server always agrees).
    using CanStartUpdate = std::function<bool()>;

    // What a running library job hands the coordinator so that stop() and
    // cancel() reach it.
    class JobControl
    {
    public:
        // Publishes the job's stop and cancel; cancels at once when the task
        // was asked to end meanwhile.
        void publish(std::function<void()> stop, std::function<void()> cancel);
        void clear();
        // Whether cancel reached this job.
        bool cancelRequested() const { return m_cancelRequested.load(); }

    private:
        friend class LibrariesUpdateCoordinator;
        explicit JobControl(LibrariesUpdateCoordinator *coordinator)
            : m_coordinator(coordinator)
        {
        }
        LibrariesUpdateCoordinator *m_coordinator;
        std::atomic_bool m_cancelRequested { false };
    };

    struct JobOutcome
    {
        bool succeeded = false;
        QString message; // why not
        MaintenanceLockFailure lockFailure;
    };

    // One library's update or rescan, run on the task's thread until it
    // ends. libraryPath is the clean absolute path of an existing folder;
    // settings are the owner's file and group, in an object of the job's own.
    using LibraryJob = std::function<JobOutcome(const QString &libraryPath, QSettings &settings, JobControl &control)>;

    // settings: the owner's, group libraryConfig open (not owned; read on the
    // owner's thread only). libraries: not owned; loaded here and again
    // before every request and scheduled run.
    LibrariesUpdateCoordinator(QSettings *settings, TessaryLibraries *libraries, CanStartUpdate canStartUpdate,
                               QObject *parent = nullptr);
    // Stops the running task and waits for it.
    ~LibrariesUpdateCoordinator() override;

    // Whether the HTTP handlers the coordinator was handed to may still
    // call into it. The owner withdraws it before it stops the update and
    // its event loop at shutdown, so that a late request gets "unavailable"
    // instead of waiting on a thread that no longer answers. Any thread.
    bool servesRequests() const { return !m_withdrawn.load(); }
    void withdrawFromRequests() { m_withdrawn.store(true); }

    // The update runs through LibraryCreator, the rescan through
    // Tessary::XMLInfoLibraryScanner; without a rescan job rescan requests
    // are refused (NotAllowed). Set before the first request: a running task
    // reads them.
    void setUpdateJob(LibraryJob job);
    void setRescanJob(LibraryJob job);
    static JobOutcome runLibraryCreatorUpdate(const QString &libraryPath, QSettings &settings, JobControl &control);
    static JobOutcome runXmlInfoRescan(const QString &libraryPath, QSettings &settings, JobControl &control);

    // Starts the policy timer and the periodic interval clock.
    void startSchedule();

    UpdateRequestResult rescanLibraryXml(int libraryId);
    bool isUpdateRunning() const;
    // Takes over a stale maintenance lock whose recovery token the caller
    // shows, and settles an interrupted restore. Touches the lock files.
    UpdateRequestResult recoverMaintenanceLock(int libraryId, const QString &recoveryToken,
                                               QString *errorMessage = nullptr);
    // The libraries with a lock problem, in list order, each with "library_id".
    QJsonArray librariesStatus() const;
    // Blocks until the running task, if any, has ended.
    void waitForTask();

public slots:
    UpdateRequestResult updateLibraries();
    UpdateRequestResult updateSingleLibrary(int id);
    // Ends the task soon, keeping the work done.
    void stop();
    // Ends the task soon, abandoning the library in progress.
    void cancel();

signals:
    void updateStarted();
    void updateEnded();

private slots:
    void checkUpdatePolicy();

private:
    enum class Operation { Update, RescanXml };

    // One library by its id: found in the list as it is now, then started.
    UpdateRequestResult startLibraryTask(Operation operation, int id);
    UpdateRequestResult startTask(Operation operation, const QStringList &paths);
    void runLibraryJob(Operation operation, const QString &path);
    void reportFailure(const QString &path, const QString &operation, const QString &message,
                       const MaintenanceLockFailure &failure);
    void recordLockStatus(const QString &path, const QString &operation, const MaintenanceLockFailure &failure);
    void clearLibraryStatus(const QString &path);
    QString libraryPath(int id) const;
    // Reads the list of libraries afresh, under its lock.
    void reloadLibraries();

    QSettings *m_settings;
    const QString m_settingsFile;
    const QSettings::Format m_settingsFormat;
    const QString m_settingsGroup;
    TessaryLibraries *m_libraries;
    CanStartUpdate m_canStartUpdate;
    LibraryJob m_updateJob;
    LibraryJob m_rescanJob;

    QTimer m_checkTimer;
    QElapsedTimer m_intervalClock;
    UpdateSchedule m_schedule;

    QThreadPool m_pool;
    mutable QMutex m_taskMutex;
    QFuture<void> m_task;
    std::atomic_bool m_cancelled { false };
    std::atomic_bool m_withdrawn { false };

    mutable QMutex m_statusMutex;
    QMap<QString, QJsonObject> m_status;

    QMutex m_workerMutex;
    JobControl *m_currentJob = nullptr;
    std::function<void()> m_currentStop;
    std::function<void()> m_currentCancel;
};
