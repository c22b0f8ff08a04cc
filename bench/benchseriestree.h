/*
 * Fills a new library database with rows for the tree that a SeriesTree describes, using three
 * prepared statements that are bound again for each row in one transaction. A single flag carries
 * the outcome: once a statement fails, the loops end, the commit is skipped and the caller gets
 * false. The comics are rows alone, with no files behind them. The database handle and its queries
 * live in an inner block, so that the connection can be removed once they are gone.
 */
#pragma once

// A generated library for the search benchmarks: top folders "Series <t>",
// each with subfolders "Volume <s>", and in each folder comics
// "issue <c>.cbz" whose metadata names the series "Saga <t>" and the title
// "Chapter <n>".

#include "db/databasemanagement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace Bench {

struct SeriesTree
{
    int topFolders = 0;
    int subfolders = 0; // under every top folder
    int comicsPerFolder = 0;
    bool comicsInTopFolders = false; // else only the subfolders hold comics
};

// Writes the library database into dataFolder; false when a statement failed.
inline bool generateSeriesTree(const QString &dataFolder, const SeriesTree &tree)
{
    // Kept outside the block because removeDatabase needs the name after the handle and the
    // queries on it are destroyed.
    QString connection;
    bool ok = false;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(dataFolder + QStringLiteral("/library.tdb"));
        connection = db.connectionName();
        ok = db.isOpen() && db.transaction();
        QSqlQuery folder(db);
        folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (:parentId, :name, "
                                      ":path, 1000)"));
        QSqlQuery info(db);
        info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages, added, number, series, title) VALUES "
                                    "(:hash, 24, 1000, :number, :series, :title)"));
        QSqlQuery comic(db);
        comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parentId, "
                                     ":comicInfoId, :fileName, :path)"));
        // The name is the last part of the path: "/Series 3/Volume 1" gives "Volume 1". The
        // returned id counts only while ok holds, which addComics checks before it inserts
        // anything.
        const auto addFolder = [&](qint64 parentId, const QString &path) {
            folder.bindValue(QStringLiteral(":parentId"), parentId);
            folder.bindValue(QStringLiteral(":name"), path.section(QLatin1Char('/'), -1));
            folder.bindValue(QStringLiteral(":path"), path);
            ok = ok && folder.exec();
            return folder.lastInsertId().toLongLong();
        };
        // Runs on over the whole library while c restarts in each folder, so hashes and titles
        // stay unique although file names repeat.
        int n = 0;
        const auto addComics = [&](qint64 folderId, const QString &path, int series) {
            for (int c = 0; ok && c < tree.comicsPerFolder; ++c, ++n) {
                info.bindValue(QStringLiteral(":hash"), QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')));
                info.bindValue(QStringLiteral(":number"), QString::number(c + 1));
                info.bindValue(QStringLiteral(":series"), QStringLiteral("Saga %1").arg(series));
                info.bindValue(QStringLiteral(":title"), QStringLiteral("Chapter %1").arg(n));
                ok = ok && info.exec();
                comic.bindValue(QStringLiteral(":parentId"), folderId);
                comic.bindValue(QStringLiteral(":comicInfoId"), info.lastInsertId());
                comic.bindValue(QStringLiteral(":fileName"), QStringLiteral("issue %1.cbz").arg(c + 1));
                comic.bindValue(QStringLiteral(":path"), path + QStringLiteral("/issue %1.cbz").arg(c + 1));
                ok = ok && comic.exec();
            }
        };
        for (int t = 0; ok && t < tree.topFolders; ++t) {
            const QString topPath = QStringLiteral("/Series %1").arg(t);
            // Folder 1 is the root.
            const qint64 top = addFolder(1, topPath);
            if (tree.comicsInTopFolders)
                addComics(top, topPath, t);
            for (int s = 0; ok && s < tree.subfolders; ++s) {
                const QString path = topPath + QStringLiteral("/Volume %1").arg(s);
                addComics(addFolder(top, path), path, t);
            }
        }
        // Reached with ok false after a failure, and then nothing is committed.
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace Bench
