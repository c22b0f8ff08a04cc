/*
 * Takes two lock files as one lock and keeps enough state from a failed attempt to explain it and
 * to recover from it. tryLock runs acquire on the maintenance file and then on the repair file; on
 * a conflict acquire calls inspect, which records the file's bytes, its owner text and whether a
 * process still holds it. A later tryLock(true) compares those bytes with what it finds before it
 * removes a file. errorString and recoveryToken work from the fields the last attempt left behind.
 */
#include "librarymaintenancelock.h"

#include "lifecycle/ownerlockfile.h"

#include "util/librarypaths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// QLockFile on Linux holds an exclusive flock on the open lock file for as
// long as its owner keeps the lock; a shared probe that would block therefore
// means a live process (on this host or sharing the file system) still holds it.
bool lockFileHeldOpen(const QString &path)
{
    // The probe opens the file anew, and flock conflicts between separate opens even within one
    // process, so a holder in another thread of this program is noticed too.
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK proves a holder; a file that cannot be opened, or a flock that fails
    // otherwise, counts as not held.
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else
        held = (errno == EWOULDBLOCK);
    ::close(fd);
    return held;
}

// A maintenance run may take hours: a lock is never stale by age.
std::unique_ptr<OwnerLockFile> makeLockFile(const QString &path)
{
    return std::make_unique<OwnerLockFile>(path);
}

} // namespace

LibraryMaintenanceLock::LibraryMaintenanceLock(const QString &libraryPath)
    : m_maintenancePath(QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("maintenance.lock")))
    , m_repairPath(QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("repair.lock")))
{
    // Made in the body because the header declares the lock pointers before the paths: in the
    // initializer list they would be built from paths that do not exist yet.
    m_maintenanceLock = makeLockFile(m_maintenancePath);
    m_repairLock = makeLockFile(m_repairPath);
}

LibraryMaintenanceLock::~LibraryMaintenanceLock()
{
    // Released in the reverse order of taking. Unlocking a lock that was not taken does nothing.
    m_repairLock->unlock();
    m_maintenanceLock->unlock();
}

bool LibraryMaintenanceLock::tryLock(bool recover)
{
    // The snapshots move aside before they are cleared: this attempt fills m_snapshots afresh,
    // while acquire needs the earlier bytes to compare with. A plain attempt expects nothing.
    m_expectedSnapshots = recover ? m_snapshots : QMap<QString, QByteArray>();
    m_snapshots.clear();
    m_recoveryError.clear();
    m_lockFilePath.clear();
    m_error = 0;
    m_ownerDescription.clear();
    m_ownerActive = false;

    // A repeated call on an object that holds both files succeeds without touching the disk, with
    // the error fields already reset.
    if (m_maintenanceLock->isLocked() && m_repairLock->isLocked())
        return true;

    if (!acquire(*m_maintenanceLock, m_maintenancePath, recover))
        return false;
    // The first lock is given back when the second fails, so a failure leaves neither held; the
    // error fields then describe the repair file.
    if (!acquire(*m_repairLock, m_repairPath, recover)) {
        m_maintenanceLock->unlock();
        return false;
    }
    return true;
}

bool LibraryMaintenanceLock::acquire(OwnerLockFile &lock, const QString &path, bool recover)
{
    if (lock.isLocked())
        return true;

    // A folder at this path would otherwise make the attempt fail as if somebody held the lock. It
    // is reported as an unknown error, which also keeps recovery from trying to remove it.
    if (QFileInfo(path).isDir()) {
        m_error = QLockFile::UnknownError;
        m_lockFilePath = path;
        return false;
    }

    if (lock.tryLock())
        return true;

    m_error = lock.error();
    m_lockFilePath = path;
    if (m_error != QLockFile::LockFailedError)
        return false;

    // Must come before the recovery decision, which rests on the holder state and the bytes it
    // records. An active holder is never removed, even with recover set.
    inspect(lock, path);
    if (!recover || m_ownerActive)
        return false;

    // Bytes that differ from the recorded ones mean another owner wrote the file since, so the
    // file stays and the caller has to look again.
    const auto expected = m_expectedSnapshots.constFind(path);
    if (expected != m_expectedSnapshots.constEnd() && expected.value() != m_snapshots.value(path)) {
        m_recoveryError = tr("The library lock owner changed. Retry the operation and review the new owner before "
                             "recovering it.");
        return false;
    }

    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        m_recoveryError = tr("Unable to remove the maintenance lock: %1. Make sure the file is not read-only and "
                             "that you can write to the library data folder, then retry.")
                                  .arg(path);
        return false;
    }

    // A normal attempt after the removal: whoever took the lock in between keeps it.
    if (lock.tryLock()) {
        // The conflict recorded above is over; without this reset errorString would still report
        // it after a success.
        m_error = QLockFile::NoError;
        m_lockFilePath.clear();
        m_ownerDescription.clear();
        return true;
    }
    // Somebody else won the name after the removal. Inspecting again replaces the snapshot, so the
    // texts and the token describe the new owner.
    m_error = lock.error();
    if (m_error == QLockFile::LockFailedError)
        inspect(lock, path);
    return false;
}

void LibraryMaintenanceLock::inspect(OwnerLockFile &lock, const QString &path)
{
    // Stays empty when the file cannot be read; the path still gets its entry.
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    m_snapshots.insert(path, bytes);

    m_ownerDescription.clear();
    m_ownerActive = lockFileHeldOpen(path);

    qint64 pid = 0;
    QString hostName;
    QString applicationName;
    if (lock.getLockInfo(&pid, &hostName, &applicationName)) {
        // All three values go into one arg call, so a percent sign followed by a digit in a
        // program or host name is not taken for a placeholder.
        m_ownerDescription = QStringLiteral("%1 (PID %2) on %3")
                                     .arg(applicationName, QString::number(pid),
                                          hostName.isEmpty() ? QStringLiteral("unknown host") : hostName);
    }
}

QString LibraryMaintenanceLock::errorString() const
{
    // Comes first because m_error still says LockFailedError when a recovery was refused, and the
    // general text would hide the reason.
    if (!m_recoveryError.isEmpty())
        return m_recoveryError;
    if (m_error == QLockFile::NoError)
        return QString();

    const QFileInfo lockInfo(m_lockFilePath);
    if (lockInfo.isDir())
        return tr("A folder is occupying the maintenance lock file path: %1. Rename or move that folder before "
                  "retrying.")
                .arg(m_lockFilePath);
    if (m_error == QLockFile::PermissionError)
        return tr("Unable to create the library lock file: %1. Check write permissions for the library data folder.")
                .arg(m_lockFilePath);

    // The folder is looked up now, not at the time of the attempt, and a missing one is named
    // before the general causes.
    const QFileInfo folderInfo(lockInfo.absolutePath());
    if (!folderInfo.exists())
        return tr("The library data folder is missing: %1. Restore the folder or recreate the library before "
                  "updating it.")
                .arg(folderInfo.absoluteFilePath());

    if (m_error == QLockFile::LockFailedError) {
        const QString suffix = m_ownerDescription.isEmpty() ? QString() : QStringLiteral(": ") + m_ownerDescription;
        if (m_ownerActive)
            return tr("Another maintenance operation is using this library (%1)%2").arg(m_lockFilePath, suffix);
        return tr("The library has a maintenance lock whose owner could not be verified (%1)%2")
                .arg(m_lockFilePath, suffix);
    }

    return tr("Unable to create the library lock file: %1. Check available disk space and access to the library "
              "data folder.")
            .arg(m_lockFilePath);
}

QString LibraryMaintenanceLock::recoveryToken() const
{
    if (m_error != QLockFile::LockFailedError || m_snapshots.isEmpty())
        return QString();

    // The stream writes a length before each path and each content, so two different sets of files
    // cannot run together into the same bytes to hash.
    QByteArray buffer;
    QDataStream stream(&buffer, QIODevice::WriteOnly);
    // Tokens travel to clients and come back later, possibly to another build.
    stream.setVersion(QDataStream::Qt_6_4);
    // QMap iterates its keys in case-sensitive order already.
    for (auto it = m_snapshots.constBegin(); it != m_snapshots.constEnd(); ++it)
        stream << it.key() << it.value();
    return QString::fromLatin1(QCryptographicHash::hash(buffer, QCryptographicHash::Sha256).toHex());
}
