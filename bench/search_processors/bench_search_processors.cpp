// Prints, for a generated library of 100,000 comics in 5,000 folders (50 top
// folders of 100 subfolders, 20 comics each):
// - the comic search from createModelData to the delivered newData, beside
//   DBHelper::comicsSearchQuery + readComicItems + sortComicItems run
//   directly (target: at most 1.2 x),
// - the folder search with 5,000 matching folders from createModelData to
//   newData, beside foldersSearchQuery with its rows read (target: at most
//   1.5 x),
// each the median of several warm runs taken in turns with the reference,
// connection opening included.
//
//   bench_search_processors [runs]

#include "benchseriestree.h"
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

namespace {

constexpr int topFolders = 50;
constexpr int subfolders = 100;
constexpr int comicsPerFolder = 20;

// Opening and removing the connection happen inside this call, so a timed caller pays for both.
// Work must let its queries go before it returns, since the connection is removed right after.
template<typename Work>
void onConnection(const QString &dataFolder, Work work)
{
    // The name is kept outside the block because it is still needed once db is gone.
    // QSqlDatabase::removeDatabase expects no handle to the connection to be alive, hence the
    // inner scope.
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
    // Has to come before QApplication, which picks its platform plugin on construction. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max lifts that, like a negative count, to 1
    // run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    if (!Bench::generateSeriesTree(dataFolder, Bench::SeriesTree { topFolders, subfolders, comicsPerFolder, false })) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }
    // Matches every comic: the limit, the ordering and the sort all work.
    const QString comicText = QStringLiteral("filename:issue");
    // Matches the comics of every subfolder: 5,000 folders, each with its ancestor.
    const QString folderText = QStringLiteral("filename:issue");

    qsizetype comicRows = 0;
    Tessary::ComicQueryResultProcessor comics;
    qsizetype delivered = 0;
    QEventLoop loop;
    // The receiver owns the delivered list, so its size is read before the delete. The signal has
    // to arrive once exec is running: a quit on a loop not yet started is lost, and exec would
    // then wait for ever.
    QObject::connect(&comics, &Tessary::ComicQueryResultProcessor::newData, &loop,
                     [&](QList<ComicItem> *data, const QString &) {
                         delivered = data->size();
                         delete data;
                         loop.quit();
                     });
    // The reference work goes first and the search second, matching the names bound here; swapping
    // them would turn the printed ratio upside down.
    const auto [comicReference, comicSearch] = Bench::alternatingMediansMs(
            runs,
            [&] {
                onConnection(dataFolder, [&](QSqlDatabase &db) {
                    QSqlQuery query = DBHelper::comicsSearchQuery(db, comicText, 500, std::nullopt);
                    comicRows = sortComicItems(DBHelper::readComicItems(query)).size();
                });
            },
            [&] {
                comics.createModelData(comicText, dataFolder);
                loop.exec();
            });

    qsizetype folderRows = 0;
    // The model is filled once, before any timing, so its loading counts in neither figure. It is
    // declared before the processor that holds its address and so outlives it.
    FolderModel model;
    model.setupModelData(dataFolder);
    Tessary::FolderQueryResultProcessor folders(&model);
    qsizetype copies = 0;
    // Both the map and the root are freed here on every run. Deleting the map alone would free
    // none of the items, as a QMap does not own what its pointers refer to.
    QObject::connect(&folders, &Tessary::FolderQueryResultProcessor::newData, &loop,
                     [&](QMap<qulonglong, FolderItem *> *map, FolderItem *root) {
                         copies = map->size();
                         delete map;
                         delete root;
                         loop.quit();
                     });
    const auto [folderReference, folderSearch] = Bench::alternatingMediansMs(
            runs,
            [&] {
                onConnection(dataFolder, [&](QSqlDatabase &db) {
                    QSqlQuery query = DBHelper::foldersSearchQuery(db, folderText);
                    // Positions are resolved once from the record and reused for each row, so the
                    // loop does no lookup by name.
                    const ColumnPositions positions =
                            resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
                    QList<Folder> rows;
                    while (query.next())
                        rows.append(DBHelper::readFolder(query, positions));
                    folderRows = rows.size();
                });
            },
            [&] {
                folders.createModelData(folderText);
                loop.exec();
            });

    std::printf("comic search: %lld rows direct, %lld delivered; folder search: %lld matching folders, %lld copies "
                "(root included); %d runs each\n",
                static_cast<long long>(comicRows), static_cast<long long>(delivered),
                static_cast<long long>(folderRows), static_cast<long long>(copies), runs);
    std::printf("comicsSearchQuery + read + sort:   %8.1f ms\n", comicReference);
    // For example, 60 ms beside a reference of 50 ms prints 1.20 x. The target is only printed:
    // missing it leaves the exit code at 0.
    std::printf("comic search processor:            %8.1f ms  %.2f x (target <= 1.2 x)\n", comicSearch,
                comicSearch / comicReference);
    std::printf("foldersSearchQuery, rows read:     %8.1f ms\n", folderReference);
    std::printf("folder search processor:           %8.1f ms  %.2f x (target <= 1.5 x)\n", folderSearch,
                folderSearch / folderReference);
    return 0;
}
