/*
 * Deletes comic files or whole folders from the disk and reports each outcome by signal. Both
 * process() methods carry on with the next entry after a failure. For a comic the order is fixed:
 * the file goes, then its record when a data folder was set, and only then do the signals report
 * the row as removed. The data folder has to be set before process() starts, as it is read there.
 */
#include "library/comicsremover.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <optional>

ComicsRemover::ComicsRemover(const QModelIndexList &indexes, const QStringList &paths, qulonglong folderId,
                             QObject *parent)
    : QObject(parent)
    , m_indexes(indexes)
    , m_paths(paths)
    , m_folderId(folderId)
{
}

ComicsRemover::ComicsRemover(const QModelIndexList &indexes, const QStringList &paths,
                             const QList<qulonglong> &comicIds, qulonglong folderId, QObject *parent)
    : QObject(parent)
    , m_indexes(indexes)
    , m_paths(paths)
    , m_comicIds(comicIds)
    , m_folderId(folderId)
{
}

void ComicsRemover::setLibraryDataFolder(const QString &libraryDataFolder)
{
    m_libraryDataFolder = libraryDataFolder;
}

void ComicsRemover::process()
{
    {
        // Without a data folder the files go and nothing is recorded.
        std::optional<OwnedConnection> connection;
        QSqlDatabase db;
        if (!m_libraryDataFolder.isEmpty()) {
            connection.emplace(m_libraryDataFolder);
            db = connection->db();
            // The job goes on without the database: the files are still deleted, but each then
            // ends in removeError and its row is not reported as removed.
            if (!db.isOpen())
                QLOG_ERROR() << "Unable to open the library to record the deleted comics:" << m_libraryDataFolder;
        }
        // The shorter list sets the limit. Going backwards keeps the rows still to be reported
        // valid when the indexes are in ascending order: for rows 2 and 5, dropping 5 first leaves
        // 2 where it was.
        const qsizetype count = std::min(m_indexes.size(), m_paths.size());
        for (qsizetype i = count - 1; i >= 0; --i) {
            const QString &path = m_paths.at(i);
            // A file that is already gone fails both calls, so its row and record stay.
            if (!QFile::moveToTrash(path) && !QFile::remove(path)) {
                QLOG_WARN() << "Unable to remove the comic file:" << path;
                emit removeError();
                continue;
            }
            const bool hasId = i < m_comicIds.size();
            // Each record on its own: a file that went is never listed again,
            // even when a later one fails or the program ends meanwhile.
            if (!m_libraryDataFolder.isEmpty()
                && (!hasId || !db.isOpen() || !DBHelper::removeComic(m_comicIds.at(i), db))) {
                QLOG_ERROR() << "The comic file went but its record stays:" << path;
                emit removeError();
                continue;
            }
            emit remove(m_indexes.at(i).row());
            if (hasId)
                emit removedComic(m_comicIds.at(i));
        }
    }
    // Sent after the block above, when this worker's connection object has been destroyed.
    emit finished();
    emit removedItemsFromFolder(m_folderId);
}

FoldersRemover::FoldersRemover(const QModelIndexList &indexes, const QStringList &paths, QObject *parent)
    : QObject(parent)
    , m_indexes(indexes)
    , m_paths(paths)
{
}

void FoldersRemover::process()
{
    QLOG_DEBUG() << "Deleting folders" << (m_paths.isEmpty() ? QString() : m_paths.constFirst());
    const qsizetype count = std::min(m_indexes.size(), m_paths.size());
    for (qsizetype i = count - 1; i >= 0; --i) {
        const QString &path = m_paths.at(i);
        const QModelIndex index = m_indexes.at(i);
        // Both calls can fail because the folder vanished meanwhile. Only one that still exists,
        // perhaps half emptied, is an error.
        if (QFile::moveToTrash(path) || QDir(path).removeRecursively()) {
            emit remove(index);
        } else if (QFileInfo::exists(path)) {
            QLOG_WARN() << "Unable to remove the folder:" << path;
            emit removeError();
        } else {
            emit remove(index);
        }
    }
    emit finished();
}
