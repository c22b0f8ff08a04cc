#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QLockFile>
#include <QMap>
#include <QString>

#include <memory>

class OwnerLockFile;

// Guards the long operations that rewrite a library (update, repair, rescan,
// upgrade, restore, salvage, organisation) across threads and across the two
// library programs. Holds "maintenance.lock" and then "repair.lock" in the
// library data folder for as long as it lives.
//
// Touches the disk: every tryLock() creates, reads and may remove lock files.
// One thread at a time uses an object; attempts never wait.
//
// A lock left behind by a crashed owner of this host, or one without owner
// text (its writer died before it wrote it), is taken over by any attempt.
// Any other lock nobody holds (an owner on another host, say) is only
// removed by tryLock(true), and only when its bytes are the ones the previous
// failed attempt on this same object saw, so a recovery always applies to
// the lock state that was shown.
class LibraryMaintenanceLock
{
    Q_DECLARE_TR_FUNCTIONS(LibraryMaintenanceLock)

public:
    explicit LibraryMaintenanceLock(const QString &libraryPath);
    ~LibraryMaintenanceLock();

    LibraryMaintenanceLock(const LibraryMaintenanceLock &) = delete;
    LibraryMaintenanceLock &operator=(const LibraryMaintenanceLock &) = delete;

    // True when both lock files are held afterwards; on failure none is held
    // and the accessors describe the lock file that failed.
    bool tryLock(bool recover);

    QString errorString() const;
    // SHA-256 (lower-case hex) of the lock files seen by the last failed
    // attempt; empty unless that attempt found a lock held by someone else.
    QString recoveryToken() const;

    // The values of QLockFile::LockError: 0 none, 1 held by someone else,
    // 2 permission denied, 3 anything else (also a folder at the lock path).
    int error() const { return m_error; }
    QString lockFilePath() const { return m_lockFilePath; }
    // "<application> (PID <pid>) on <host>", empty when the file names no owner.
    QString ownerDescription() const { return m_ownerDescription; }
    // A live process held the lock file open at the last failed attempt.
    bool ownerActive() const { return m_ownerActive; }

private:
    bool acquire(OwnerLockFile &lock, const QString &path, bool recover);
    void inspect(OwnerLockFile &lock, const QString &path);

    std::unique_ptr<OwnerLockFile> m_maintenanceLock;
    std::unique_ptr<OwnerLockFile> m_repairLock;
    QString m_maintenancePath;
    QString m_repairPath;
    QString m_lockFilePath;
    int m_error = 0;
    QString m_ownerDescription;
    bool m_ownerActive = false;
    QMap<QString, QByteArray> m_snapshots;
    QMap<QString, QByteArray> m_expectedSnapshots;
    QString m_recoveryError;
};
