#include "library/comicsremover.h"

#include "log/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void ComicsRemover::process()
{
    const qsizetype count = std::min(m_indexes.size(), m_paths.size());
    for (qsizetype i = count - 1; i >= 0; --i) {
        const QString &path = m_paths.at(i);
        if (QFile::moveToTrash(path) || QFile::remove(path)) {
            emit remove(m_indexes.at(i).row());
            if (i < m_comicIds.size())
                emit removedComic(m_comicIds.at(i));
        } else {
            QLOG_WARN() << "Unable to remove the comic file:" << path;
            emit removeError();
        }
    }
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
