/*
 * Turns dropped URLs into pairs of source path and relative folder, and works through such a list
 * one file after another, copying or moving. The pairs from comicFilesFromUrls go into setUpCopy
 * or setUpMove, which fill the members that process() then reads. Those members have no lock, so
 * the set-up must be over before process() starts; the cancel flag alone is atomic and may change
 * during the run. A move is a copy followed by removal of the source.
 */
#include "library/comicfilesmanager.h"

#include "library/filecopy.h"

#include "log/logger.h"
#include "util/supportedfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ComicFilesManager::ComicFilesManager(QObject *parent)
    : QObject(parent)
{
}

void ComicFilesManager::setUp(const FileList &files, const QString &destination, quint64 destinationFolderId, bool move)
{
    // Setting up also clears an earlier cancel, so a cancel() made before this call has no effect
    // on the job.
    m_files = files;
    m_destination = QDir::cleanPath(destination);
    m_destinationFolderId = destinationFolderId;
    m_move = move;
    m_canceled = false;
}

void ComicFilesManager::setUpCopy(const FileList &files, const QString &destination, quint64 destinationFolderId)
{
    setUp(files, destination, destinationFolderId, false);
}

void ComicFilesManager::setUpMove(const FileList &files, const QString &destination, quint64 destinationFolderId)
{
    setUp(files, destination, destinationFolderId, true);
}

void ComicFilesManager::cancel()
{
    QLOG_DEBUG() << "Operation canceled";
    m_canceled = true;
}

void ComicFilesManager::process()
{
    if (m_files.isEmpty()) {
        emit finished();
        return;
    }

    bool anyArrived = false;
    int handled = 0;
    for (const auto &[source, relative] : std::as_const(m_files)) {
        if (m_canceled)
            break;
        // With destination "/lib/New", the relative folder "/Series/One" gives
        // "/lib/New/Series/One", and "/" gives "/lib/New//", which cleanPath shortens to
        // "/lib/New".
        const QString targetFolder = QDir::cleanPath(m_destination + QLatin1Char('/') + relative);
        QDir().mkpath(targetFolder);
        const QString target = QDir::cleanPath(targetFolder + QLatin1Char('/') + QFileInfo(source).fileName());
        // The copy never replaces a file, so a file of the same name that is
        // already there stays as it is.
        QString copyError;
        if (QFileInfo::exists(target)) {
            QLOG_WARN() << "Not copying" << source << "onto the existing" << target;
            emit fileFailed(source, tr("A file of that name is already in the folder: %1").arg(target));
        } else if (copyToNewFile(source, target, &copyError)) {
            // The source goes only after copyToNewFile has reported success. If it cannot be
            // removed, both files stay and the comic still counts as arrived.
            if (m_move && !QFile::remove(source)) {
                QLOG_WARN() << "Unable to remove the moved file:" << source;
                emit fileFailed(source,
                                tr("The file was copied, but the original could not be removed: %1").arg(source));
            }
            anyArrived = true;
        } else {
            QLOG_WARN() << "Unable to copy" << source << "to" << target << ":" << copyError;
            emit fileFailed(source, tr("Unable to copy %1: %2").arg(source, copyError));
        }
        emit progress(++handled);
    }

    // Also sent after a cancel or some failures, since the files that did arrive are in the
    // folder.
    if (anyArrived)
        emit success(m_destinationFolderId);
    emit finished();
}

ComicFilesManager::FileList comicFilesFromUrls(const QList<QUrl> &urls)
{
    const QStringList &suffixes = Tessary::comicFileSuffixes();
    ComicFilesManager::FileList files;
    for (const QUrl &url : urls) {
        QString path = url.toLocalFile();
        // With the slash left on, absolutePath() of "/a/Series/" would be the folder itself, and
        // its name would be missing below the destination.
        if (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (suffixes.contains(info.suffix(), Qt::CaseInsensitive)) {
            files.append({ path, QStringLiteral("/") });
        } else if (info.isDir()) {
            // Only the leading parent path goes: the same text further down
            // the folder's path is part of the names below it.
            QString parentPath = info.absolutePath();
            // For a folder directly under the root the parent "/" becomes empty, so the prefix
            // tested below is "/" and not "//".
            if (parentPath.endsWith(QLatin1Char('/')))
                parentPath.chop(1);
            const QStringList comics = findValidComicFilesInFolder(path);
            for (const QString &comic : comics) {
                QString relative = QFileInfo(comic).absolutePath();
                // Dropping "/a/Series" with the comic "/a/Series/One/1.cbz" leaves "/Series/One";
                // the slash in the test keeps a parent "/a" from matching "/ab".
                if (relative.startsWith(parentPath + QLatin1Char('/')))
                    relative.remove(0, parentPath.size());
                files.append({ comic, relative });
            }
        }
    }
    return files;
}
