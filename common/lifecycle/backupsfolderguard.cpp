/*
 * Deletes abandoned temporary backup copies from a folder, using an advisory flock on one lock
 * file there. The single descriptor carries both the brief exclusive lock of the removal and the
 * shared lock kept while a backup writes. On one object removeLeftovers therefore has to come
 * before holdShared, because it ends by unlocking.
 */
#include "lifecycle/backupsfolderguard.h"

#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "util/flockretrying.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

BackupsFolderGuard::BackupsFolderGuard(const QString &backupsFolder)
    : m_folder(backupsFolder)
{
    const QByteArray path = QFile::encodeName(QDir(backupsFolder).filePath(QLatin1String(backupsFolderLockName)));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

BackupsFolderGuard::~BackupsFolderGuard()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the flock
}

void BackupsFolderGuard::removeLeftovers()
{
    // Non-blocking: a shared lock held by a running backup makes this return at once with nothing
    // deleted.
    if (m_fd < 0 || flockRetrying(m_fd, LOCK_EX | LOCK_NB) != 0)
        return;
    // The temporary name is the final name plus ".XXXXXX.tmp"; its journal
    // follows it.
    const QFileInfoList leftovers
            = QDir(m_folder).entryInfoList({ QStringLiteral("library-*.tdb.*.tmp") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &leftover : leftovers) {
        QLOG_INFO().noquote() << "Removing the temporary copy of an interrupted database backup"
                              << leftover.absoluteFilePath();
        DatabaseLifecycle::removeDatabaseFiles(leftover.absoluteFilePath());
    }
    flockRetrying(m_fd, LOCK_UN);
}

void BackupsFolderGuard::holdShared()
{
    if (m_fd >= 0)
        flockRetrying(m_fd, LOCK_SH);
}
