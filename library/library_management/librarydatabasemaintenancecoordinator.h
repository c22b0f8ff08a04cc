#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;
class TessaryLibraries;

// Backs up, restores and repairs a library's database file. It asks for the
// files and confirmations on the GUI thread, runs the database work on a
// thread made for each job (with a connection of that thread), shows a busy
// dialog while a restore or a repair runs, and reports by signals so that the
// window can reload the library, update it or keep only its recovery actions.
//
// A job's result record is shared between its thread, which fills it before
// it ends, and the finishing step, which reads it on the GUI thread after the
// thread's finished signal; nothing else touches it.
class LibraryDatabaseMaintenanceCoordinator : public QObject
{
    Q_OBJECT

public:
    LibraryDatabaseMaintenanceCoordinator(TessaryLibraries *libraries, QWidget *parentWidget,
                                          std::function<QString()> currentLibraryName);

    void backupCurrentLibrary(const QString &title);
    void restoreCurrentLibrary(const QString &title);
    void repairLibraryDatabase();
    void handleDamagedDatabase(const QString &libraryName, const QString &title);
    void restoreLibrary(const QString &libraryName, const QString &libraryPath, const QString &title);

    // "library-<yyyyMMdd-HHmmss>-db-<version>-manual.tdb", the version read
    // from the library's database, "unknown" when it cannot be read.
    static QString proposedBackupFileName(const QString &libraryPath);

signals:
    void backupAvailabilityChanged(bool available);
    void maintenanceStarted();
    void libraryReloadRequested(const QString &libraryName);
    void libraryUpdateRequested();
    void invalidDatabaseRestoreCancelled();
    void databaseUnavailableAfterRestore();
    void databaseSalvageFailed();

private:
    struct BackupResult
    {
        bool succeeded = false;
        QString errorMessage;
    };

    void backupLibrary(const QString &libraryPath, const QString &title);
    void startLibraryRestore(const QString &libraryName, const QString &libraryPath, const QString &backupFile,
                             const QString &title, bool allowInvalidCurrent, bool lockRecoveryTried);
    void startDatabaseSalvage(const QString &libraryName, const QString &libraryPath, bool lockRecoveryTried);
    void finishBackup(const QString &target, const QString &title, const BackupResult &result);
    void finishLibraryRestore(const QString &libraryName, const QString &libraryPath, const QString &backupFile,
                              const QString &title, bool allowInvalidCurrent, bool lockRecoveryTried, int status,
                              const QString &message);
    void finishDatabaseSalvage(const QString &libraryName, const QString &libraryPath, bool lockRecoveryTried,
                               int status, const QString &message, const QString &damagedCopyPath);
    // Runs job on a thread of its own, then finish on this object's thread.
    void runJob(std::function<void()> job, std::function<void()> finish);
    QProgressDialog *showBusyDialog(const QString &label);

    TessaryLibraries *m_libraries;
    QWidget *m_parentWidget;
    std::function<QString()> m_currentLibraryName;
};
