#pragma once

// Large generated libraries for the benchmarks of the comic models and
// views: the folder "Big" filled with comics made up row by row, or a tree
// of series and volumes with a few comics each, written with prepared
// statements in the caller's transaction.

#include "db/databasemanagement.h"
#include "db/folder.h"
#include "util/librarypaths.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTextStream>
#include <QVariant>

#include <functional>
#include <type_traits>

namespace Bench {

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Runs the prepared statement; a failure is printed.
inline bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    out() << "statement failed: " << query.lastError().text() << Qt::endl;
    return false;
}

// The hash of generated comic n: 40 hexadecimal digits of n, then a size.
inline QString comicHash(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(20000000 + n);
}

// What varies between the generated comics. Every one has 24 pages, the
// series "Saga", the title "Title of comic <n>", the hash comicHash(n) and
// an added date going back one day per comic over 400 days.
struct GeneratedComic
{
    int currentPage = 1;
    bool opened = false;
    bool read = false;
    QVariant number; // null for none
    // "<fileName>" in "/Big"; empty for a comic_info row without a comic,
    // as a comic whose file left the library leaves behind.
    QString fileName;
};

// Writes generated comics with two prepared statements, reused for every
// comic, into folders the caller made.
class ComicWriter
{
public:
    explicit ComicWriter(QSqlDatabase &db)
        : m_info(db)
        , m_comic(db)
        , m_now(QDateTime::currentSecsSinceEpoch())
    {
        m_info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages, currentPage, hasBeenOpened, read, "
                                      "added, number, series, title) VALUES (:hash, 24, :page, :opened, :read, "
                                      ":added, :number, 'Saga', :title)"));
        m_comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES "
                                       "(:parentId, :comicInfoId, :fileName, :path)"));
    }

    // Comic n in the folder whose path is folderPath; false when a statement
    // failed.
    bool add(quint64 folderId, const QString &folderPath, int n, const GeneratedComic &generated)
    {
        m_info.bindValue(QStringLiteral(":hash"), comicHash(n));
        m_info.bindValue(QStringLiteral(":page"), generated.currentPage);
        m_info.bindValue(QStringLiteral(":opened"), generated.opened);
        m_info.bindValue(QStringLiteral(":read"), generated.read);
        m_info.bindValue(QStringLiteral(":added"), m_now - (n % 400) * 86400);
        m_info.bindValue(QStringLiteral(":number"), generated.number);
        m_info.bindValue(QStringLiteral(":title"), QStringLiteral("Title of comic %1").arg(n));
        if (!exec(m_info))
            return false;
        if (generated.fileName.isEmpty())
            return true;
        m_comic.bindValue(QStringLiteral(":parentId"), folderId);
        m_comic.bindValue(QStringLiteral(":comicInfoId"), m_info.lastInsertId());
        m_comic.bindValue(QStringLiteral(":fileName"), generated.fileName);
        m_comic.bindValue(QStringLiteral(":path"), folderPath + QLatin1Char('/') + generated.fileName);
        return exec(m_comic);
    }

private:
    QSqlQuery m_info;
    QSqlQuery m_comic;
    qint64 m_now;
};

// Inserts the folder "Big" (path "/Big") below the root and the comics that
// `comicAt` describes for n = 0 .. count - 1, in that order. The folder's id,
// 0 when a statement failed.
inline quint64 generateBigFolder(QSqlDatabase &db, int count, const std::function<GeneratedComic(int)> &comicAt)
{
    QSqlQuery folder(db);
    folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (1, 'Big', '/Big', :added)"));
    folder.bindValue(QStringLiteral(":added"), QDateTime::currentSecsSinceEpoch());
    if (!exec(folder))
        return 0;
    const quint64 folderId = folder.lastInsertId().toULongLong();
    ComicWriter comics(db);
    for (int n = 0; n < count; ++n) {
        if (!comics.add(folderId, QStringLiteral("/Big"), n, comicAt(n)))
            return 0;
    }
    return folderId;
}

// A library of series: `seriesCount` folders "Series <s>" below the root,
// each with `volumesPerSeries` folders "Volume <v>", and in every one of
// these folders `comicsPerFolder` comics "comic <n>.cbz" numbered 1, 2, ...
// (n counting over the whole library, so the added dates spread over 400
// days). The ids of the volume folders, empty when a statement failed.
inline QList<quint64> generateSeriesLibrary(QSqlDatabase &db, int seriesCount, int volumesPerSeries,
                                            int comicsPerFolder)
{
    QSqlQuery folder(db);
    folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (:parentId, :name, "
                                  ":path, :added)"));
    const auto addFolder = [&](quint64 parentId, const QString &name, const QString &path) -> quint64 {
        folder.bindValue(QStringLiteral(":parentId"), parentId);
        folder.bindValue(QStringLiteral(":name"), name);
        folder.bindValue(QStringLiteral(":path"), path);
        folder.bindValue(QStringLiteral(":added"), QDateTime::currentSecsSinceEpoch());
        return exec(folder) ? folder.lastInsertId().toULongLong() : 0;
    };
    ComicWriter comics(db);
    int n = 0;
    const auto fillFolder = [&](quint64 folderId, const QString &path) {
        for (int c = 0; c < comicsPerFolder; ++c, ++n) {
            GeneratedComic comic;
            comic.number = QString::number(c + 1);
            comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
            if (!comics.add(folderId, path, n, comic))
                return false;
        }
        return true;
    };
    QList<quint64> volumes;
    for (int s = 0; s < seriesCount; ++s) {
        const QString seriesPath = QStringLiteral("/Series %1").arg(s);
        const quint64 series = addFolder(1, seriesPath.mid(1), seriesPath);
        if (series == 0 || !fillFolder(series, seriesPath))
            return {};
        for (int v = 0; v < volumesPerSeries; ++v) {
            const QString volumePath = seriesPath + QStringLiteral("/Volume %1").arg(v);
            const quint64 volume = addFolder(series, QStringLiteral("Volume %1").arg(v), volumePath);
            if (volume == 0 || !fillFolder(volume, volumePath))
                return {};
            volumes.append(volume);
        }
    }
    return volumes;
}

// The library's database for the length of function(db), on a connection
// of its own removed afterwards; what function returns.
template<typename Function> auto withLibraryDb(const QString &dataFolder, Function function)
{
    QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
    const QString name = db.connectionName();
    const auto release = [&db, &name] {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    };
    if constexpr (std::is_void_v<decltype(function(db))>) {
        function(db);
        release();
    } else {
        auto result = function(db);
        release();
        return result;
    }
}

// A new library at libraryPath (its data folder and database) holding the
// folder "Big" of generateBigFolder, written in one transaction; the folder's
// id, 0 when the library could not be made. count 0 makes an empty library.
inline quint64 createBigFolderLibrary(const QString &libraryPath, int count,
                                      const std::function<GeneratedComic(int)> &comicAt)
{
    QDir().mkpath(libraryDataFolderPath(libraryPath));
    quint64 folderId = 0;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
        const QString name = db.connectionName();
        if (db.isOpen()) {
            db.transaction();
            folderId = count > 0 ? generateBigFolder(db, count, comicAt) : rootFolderId;
            db.commit();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return folderId;
}

} // namespace Bench
