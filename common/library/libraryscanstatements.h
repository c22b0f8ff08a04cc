#pragma once

#include "db/comicdb.h"
#include "db/sqlitestatement.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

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

    // What an update walk compares a stored comic with its file by.
    struct StoredComicFile
    {
        quint64 id = 0;
        quint64 comicInfoId = 0;
        QString fileName;
        qint64 size = 0; // the size the hash ends in, 0 when it ends in none
        qint64 added = 0; // 0 when not stored
    };
    // The folder's comics in row order.
    std::vector<StoredComicFile> comicFilesOfFolder(quint64 folderId);

private:
    QSqlDatabase m_db;
    QSqlQuery m_findInfo;
    QSqlQuery m_insertInfo;
    QSqlQuery m_insertComic;
    QSqlQuery m_markFolder;
    // Read straight from SQLite: a large library's update reads every row.
    std::unique_ptr<SqliteStatement> m_comicFilesOfFolder;
};
