/*
 * Renames files and flushes files and folders to disk with POSIX calls, and tells whether two
 * paths lead to the same file. A new name is sure to outlast a power failure only once its folder
 * is flushed, so renameReplacing syncs the folders it touched.
 */
#include "durablefiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool DurableFiles::renameReplacing(const QString &from, const QString &to, QString *errorText)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Failed folder syncs are not reported: the rename has already happened, and false would
    // suggest that the old state still stands.
    syncParentFolder(to);
    if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
        syncParentFolder(from);
    return true;
}

bool DurableFiles::syncFileToDisk(const QString &path)
{
    return syncPath(path, O_RDONLY);
}

bool DurableFiles::syncParentFolder(const QString &filePath)
{
    return syncPath(QFileInfo(filePath).absolutePath(), O_RDONLY | O_DIRECTORY);
}

bool DurableFiles::sameFile(const QString &first, const QString &second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (a.absoluteFilePath() == b.absoluteFilePath())
        return true;
    // The canonical path resolves symbolic links and is empty for a missing file, so two different
    // missing paths do not count as the same.
    const QString canonicalA = a.canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == b.canonicalFilePath();
}
