// Prints, for a generated library of 100,000 comics in 5,000 folders (50 top
// folders of 100 subfolders, 20 comics each):
// - the comic search from createModelData to the delivered newData, beside
//   DBHelper::comicsSearchQuery + readComicItems + sortComicItems run
//   directly (target: at most 1.2 x),
// - the folder search with 5,000 matching folders from createModelData to
//   newData, beside foldersSearchQuery with its rows read (target: at most
//   1.5 x),
// each the median of several warm runs, connection opening included.
//
//   bench_search_processors [runs]

#include "benchtiming.h"

#include "db/columnlists.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "models/comicqueryresultprocessor.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "models/folderqueryresultprocessor.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using Bench::medianMs;

namespace {

constexpr int topFolders = 50;
constexpr int subfolders = 100;
constexpr int comicsPerFolder = 20;

bool fill(const QString &dataFolder)
{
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
        const auto addFolder = [&](qint64 parentId, const QString &name, const QString &path) {
            folder.bindValue(QStringLiteral(":parentId"), parentId);
            folder.bindValue(QStringLiteral(":name"), name);
            folder.bindValue(QStringLiteral(":path"), path);
            ok = ok && folder.exec();
            return folder.lastInsertId().toLongLong();
        };
        int n = 0;
        for (int t = 0; ok && t < topFolders; ++t) {
            const QString topPath = QStringLiteral("/Series %1").arg(t);
            const qint64 top = addFolder(1, topPath.mid(1), topPath);
            for (int s = 0; ok && s < subfolders; ++s) {
                const QString path = topPath + QStringLiteral("/Volume %1").arg(s);
                const qint64 sub = addFolder(top, path.section(QLatin1Char('/'), -1), path);
                for (int c = 0; ok && c < comicsPerFolder; ++c, ++n) {
                    info.bindValue(QStringLiteral(":hash"), QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')));
                    info.bindValue(QStringLiteral(":number"), QString::number(c + 1));
                    info.bindValue(QStringLiteral(":series"), QStringLiteral("Saga %1").arg(t));
                    info.bindValue(QStringLiteral(":title"), QStringLiteral("Chapter %1").arg(n));
                    ok = ok && info.exec();
                    comic.bindValue(QStringLiteral(":parentId"), sub);
                    comic.bindValue(QStringLiteral(":comicInfoId"), info.lastInsertId());
                    comic.bindValue(QStringLiteral(":fileName"), QStringLiteral("issue %1.cbz").arg(c + 1));
                    comic.bindValue(QStringLiteral(":path"), path + QStringLiteral("/issue %1.cbz").arg(c + 1));
                    ok = ok && comic.exec();
                }
            }
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

template<typename Work>
void onConnection(const QString &dataFolder, Work work)
{
    QString connection;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        connection = db.connectionName();
        work(db);
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    if (!fill(dataFolder)) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }
    // Matches every comic: the limit, the ordering and the sort all work.
    const QString comicText = QStringLiteral("filename:issue");
    // Matches the comics of every subfolder: 5,000 folders, each with its ancestor.
    const QString folderText = QStringLiteral("filename:issue");

    qsizetype comicRows = 0;
    const double comicReference = medianMs(runs, [&] {
        onConnection(dataFolder, [&](QSqlDatabase &db) {
            QSqlQuery query = DBHelper::comicsSearchQuery(db, comicText, 500, std::nullopt);
            comicRows = sortComicItems(DBHelper::readComicItems(query)).size();
        });
    });

    Tessary::ComicQueryResultProcessor comics;
    qsizetype delivered = 0;
    QEventLoop loop;
    QObject::connect(&comics, &Tessary::ComicQueryResultProcessor::newData, &loop,
                     [&](QList<ComicItem> *data, const QString &) {
                         delivered = data->size();
                         delete data;
                         loop.quit();
                     });
    const double comicSearch = medianMs(runs, [&] {
        comics.createModelData(comicText, dataFolder);
        loop.exec();
    });

    qsizetype folderRows = 0;
    const double folderReference = medianMs(runs, [&] {
        onConnection(dataFolder, [&](QSqlDatabase &db) {
            QSqlQuery query = DBHelper::foldersSearchQuery(db, folderText);
            const ColumnPositions positions =
                resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
            QList<Folder> folders;
            while (query.next())
                folders.append(DBHelper::readFolder(query, positions));
            folderRows = folders.size();
        });
    });

    FolderModel model;
    model.setupModelData(dataFolder);
    Tessary::FolderQueryResultProcessor folders(&model);
    qsizetype copies = 0;
    QObject::connect(&folders, &Tessary::FolderQueryResultProcessor::newData, &loop,
                     [&](QMap<qulonglong, FolderItem *> *map, FolderItem *root) {
                         copies = map->size();
                         delete map;
                         delete root;
                         loop.quit();
                     });
    const double folderSearch = medianMs(runs, [&] {
        folders.createModelData(folderText);
        loop.exec();
    });

    std::printf("comic search: %lld rows direct, %lld delivered; folder search: %lld matching folders, %lld copies "
                "(root included); %d runs each\n",
                static_cast<long long>(comicRows), static_cast<long long>(delivered),
                static_cast<long long>(folderRows), static_cast<long long>(copies), runs);
    std::printf("comicsSearchQuery + read + sort:   %8.1f ms\n", comicReference);
    std::printf("comic search processor:            %8.1f ms  %.2f x (target <= 1.2 x)\n", comicSearch,
                comicSearch / comicReference);
    std::printf("foldersSearchQuery, rows read:     %8.1f ms\n", folderReference);
    std::printf("folder search processor:           %8.1f ms  %.2f x (target <= 1.5 x)\n", folderSearch,
                folderSearch / folderReference);
    return 0;
}
