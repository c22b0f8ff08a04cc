// Prints, for a generated library of 20,000 folders of which one holds 5,000
// subfolders (named in an order the natural sort has to rework):
// - reading the rows of the tree query with DBHelper::readFolder alone (the
//   reference),
// - FolderModel::loadFolderTree of the same library (target: at most 1.5 x),
// - FolderModel::reload with nothing changed (target: at most 2.5 x, and no
//   signal),
// each the median of several warm runs, connection opening included and the
// freeing of what a run made left out.
//
//   bench_folder_model [runs]

#include "benchtiming.h"

#include "db/columnlists.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using Bench::medianMs;

namespace {

// Below the root this makes 1 + 5000 + 150 * (1 + 99) = 20,001 folders, the row count that the
// first printed line should show.
constexpr int bigFolderChildren = 5000;
constexpr int topLevelFolders = 150;
constexpr int childrenPerTopLevel = 99;

// Scrambled numbers, so that neither the binary nor the natural order is the
// insertion order.
int scrambled(int i, int n)
{
    // 7919 is prime and shares no factor with 5000, 150 or 99, so the numbers 0 to n - 1 come out
    // once each and no two siblings get the same name. For n = 5000 the sequence starts 0, 2919,
    // 838. A new count must not be a multiple of 7919, or all its names would be equal.
    return int((qint64(i) * 7919) % n);
}

bool fill(const QString &dataFolder)
{
    // The name outlives the block below, because removeDatabase may run only after the database
    // handle and the query on it are gone.
    QString connection;
    bool ok = false;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(dataFolder + QStringLiteral("/library.tdb"));
        connection = db.connectionName();
        // One transaction around all the inserts spares a commit per row, which would make
        // generating the library far slower.
        ok = db.isOpen() && db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (:parentId, :name, "
                                      ":path, 1000)"));
        // Returns the new row's id, which the caller passes on as the parentId of the children.
        // After a failure ok stays false, further inserts are skipped and the loops stop, so the
        // returned id no longer matters.
        const auto add = [&](qint64 parentId, const QString &name, const QString &path) -> qint64 {
            insert.bindValue(QStringLiteral(":parentId"), parentId);
            insert.bindValue(QStringLiteral(":name"), name);
            insert.bindValue(QStringLiteral(":path"), path);
            ok = ok && insert.exec();
            return insert.lastInsertId().toLongLong();
        };
        const qint64 big = add(1, QStringLiteral("Big"), QStringLiteral("/Big"));
        for (int i = 0; ok && i < bigFolderChildren; ++i) {
            const QString name = QStringLiteral("Vol %1").arg(scrambled(i, bigFolderChildren));
            add(big, name, QStringLiteral("/Big/") + name);
        }
        // Parents are inserted before their children, since a child needs the id its parent got
        // from the insert.
        for (int t = 0; ok && t < topLevelFolders; ++t) {
            const QString topName = QStringLiteral("Series %1").arg(scrambled(t, topLevelFolders));
            const qint64 top = add(1, topName, QLatin1Char('/') + topName);
            for (int c = 0; ok && c < childrenPerTopLevel; ++c) {
                const QString name = QStringLiteral("issue %1").arg(scrambled(c, childrenPerTopLevel));
                add(top, name, QLatin1Char('/') + topName + QLatin1Char('/') + name);
            }
        }
        // Reached with ok false, this skips the commit, and closing the connection drops the open
        // transaction.
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The rows of the tree query read into records, nothing more.
QList<Folder> readRowsAlone(const QString &dataFolder)
{
    QList<Folder> folders;
    QString connection;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        connection = db.connectionName();
        // The result is not used. The read still counts towards the reference time, and the query
        // below leaves folder 1 out.
        DBHelper::loadFolder(1, db);
        QSqlQuery query(db);
        // Has to be set before exec. The driver then need not keep rows already passed, so the
        // reference does not pay for a cache.
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("f"), folderColumns()) +
                   QStringLiteral(" FROM folder f WHERE f.id <> 1 ORDER BY f.parentId, f.name"));
        // The column positions are looked up once for the whole result, so the loop does no search
        // by name per row.
        const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
        while (query.next())
            folders.append(DBHelper::readFolder(query, positions));
    }
    QSqlDatabase::removeDatabase(connection);
    return folders;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so the default has to be set first.
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument that is not a number gives 0 from atoi, which is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    if (!fill(dataFolder)) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }

    qsizetype rows = 0;
    QList<Folder> folders;
    // The first callable is timed, the second cleans up after it. The row count has to be taken
    // there before the list is emptied, and emptying it keeps the next run's assignment from
    // freeing old rows on the clock.
    const double reference = medianMs(
            runs, [&] { folders = readRowsAlone(dataFolder); },
            [&] {
                rows = folders.size();
                folders = {};
            });
    qsizetype nodes = 0;
    FolderTree tree;
    // The caller owns the loaded tree. The cleanup reads the node count first, then deletes the
    // root and clears the struct, so that no pointer to the deleted root remains for the next run.
    const double load = medianMs(
            runs, [&] { tree = FolderModel::loadFolderTree(dataFolder); },
            [&] {
                nodes = tree.itemsById.size();
                delete tree.root;
                tree = {};
            });

    FolderModel model;
    model.setupModelData(dataFolder);
    // Connected after setupModelData, so the signals of the first load are not counted. The count
    // adds up over all the reloads, and one signal in a single run is enough to miss the target of
    // 0.
    int signalCount = 0;
    const auto count = [&signalCount] { ++signalCount; };
    QObject::connect(&model, &QAbstractItemModel::dataChanged, count);
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, count);
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, count);
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, count);
    QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, count);
    const double reload = medianMs(runs, [&] { model.reload(); });

    std::printf("folders read: %lld rows, tree nodes: %lld (root included), %d runs each\n",
                static_cast<long long>(rows), static_cast<long long>(nodes), runs);
    std::printf("rows with DBHelper::readFolder alone: %8.1f ms\n", reference);
    std::printf("loadFolderTree:                       %8.1f ms  %.2f x (target <= 1.5 x)\n", load, load / reference);
    std::printf("reload, nothing changed:              %8.1f ms  %.2f x (target <= 2.5 x), %d signals (target 0)\n",
                reload, reload / reference, signalCount);
    return 0;
}
