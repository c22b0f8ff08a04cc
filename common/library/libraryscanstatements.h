#pragma once

#include "db/comicdb.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// The statements a library job runs once per comic or folder, prepared once
// per job on the job's connection. Used only on the thread that owns the
// connection, and gone before the connection is removed. Gives that
// connection a page cache of 64 MB for the length of the job.
class LibraryScanStatements
{
public:
    explicit LibraryScanStatements(const QSqlDatabase &db);

    // What a new file takes over from the stored comic_info of its hash.
    struct StoredInfo
    {
        quint64 id = 0;
        QVariant numPages;
        QVariant coverPage;
        QVariant number;
    };
    // No value when no row has the hash (or the statement failed).
    std::optional<StoredInfo> findInfo(const QString &hash);

    // As DBHelper::insert of a comic, except that the folders above it are not
    // marked: the job marks each folder once (markFolderUpdated). now is the
    // added time of a new comic_info row.
    quint64 insertComic(ComicDB &comic, bool withMetadata, qint64 now);
    bool markFolderUpdated(quint64 folderId, qint64 when);

    // The folder's comics as an update walk compares them with the files, in
    // row order: id, folder, file name and path, and of the comic_info its id,
    // hash (which ends in the file size) and added time; every other field
    // keeps its default.
    QList<ComicDB> comicsOfFolder(quint64 folderId);

private:
    QSqlDatabase m_db;
    QSqlQuery m_findInfo;
    QSqlQuery m_insertInfo;
    QSqlQuery m_insertComic;
    QSqlQuery m_markFolder;
    QSqlQuery m_comicsOfFolder;
};
