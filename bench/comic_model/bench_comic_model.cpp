// The comic model over a generated library: a folder of 10,000 comics and a
// reading list of 10,000 entries whose comics are gone (half of them with
// their cover file). Prints the median time of each step and its ratio to
// the reference the lead compares it with:
// - setupFolderModelData against DBHelper::getFolderItems of the same folder
//   (target at most 1.3x);
// - reload after one comic was added, against the same reference (at most
//   1.3x, and exactly one rowsInserted);
// - the cover role over every row, a second pass against the first (at most
//   0.3x where the rows need the existence test).
// The loaders run on the GUI thread, so the absolute times are what a user
// waits for when opening such a folder.

#include "benchlibrary.h"
#include "benchtiming.h"

#include "models/comicmodel.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using Bench::exec;
using Bench::median;
using Bench::out;
using Bench::timedMs;

namespace {

constexpr int folderComics = 10000;
constexpr int deletedEntries = 10000;
constexpr int runs = 7;

struct Generated
{
    quint64 folder = 0;
    quint64 readingList = 0;
};

// Folder "Big": numbers in shuffled arrival order, every third comic without
// one. Reading list "Gone": entries naming comic_info rows without a comic.
Generated generateLibrary(QSqlDatabase &db, const QString &coversFolder)
{
    Generated generated;
    db.transaction();
    generated.folder = Bench::generateBigFolder(db, folderComics + deletedEntries, [](int n) {
        const int shuffled = int((quint64(n) * 7919) % folderComics);
        Bench::GeneratedComic comic;
        comic.currentPage = n % 24 + 1;
        comic.opened = n % 5 == 0;
        if (shuffled % 3 != 0)
            comic.number = QString::number(shuffled);
        if (n < folderComics) // the others' files are gone
            comic.fileName = QStringLiteral("comic %1.cbz").arg(shuffled);
        return comic;
    });
    if (generated.folder == 0)
        return {};

    QSqlQuery list(db);
    list.prepare(QStringLiteral("INSERT INTO reading_list (name, ordering) VALUES ('Gone', 0)"));
    if (!exec(list))
        return {};
    generated.readingList = list.lastInsertId().toULongLong();
    QSqlQuery entries(db);
    entries.prepare(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, "
                                   "last_known_name, last_known_path) SELECT :list, ci.id - %1, ci.id, "
                                   "'gone ' || ci.id || '.cbz', '/Gone/gone ' || ci.id || '.cbz' FROM comic_info ci "
                                   "WHERE NOT EXISTS (SELECT 1 FROM comic c WHERE c.comicInfoId = ci.id)")
                            .arg(folderComics));
    entries.bindValue(QStringLiteral(":list"), generated.readingList);
    if (!exec(entries))
        return {};
    db.commit();

    // Half of the gone comics still have their cover.
    QDir().mkpath(coversFolder);
    for (int i = folderComics; i < folderComics + deletedEntries; i += 2) {
        QFile cover(QDir(coversFolder).filePath(Bench::comicHash(i) + QStringLiteral(".jpg")));
        cover.open(QIODevice::WriteOnly);
    }
    return generated;
}

QString verdict(double ratio, double target)
{
    return ratio <= target ? QStringLiteral("within %1x").arg(target) : QStringLiteral("OVER the %1x target").arg(target);
}

// Reads the cover role of every row; returns how many rows had one.
int coverPass(const ComicModel &model)
{
    int covers = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        covers += model.data(model.index(row, 0), ComicModel::CoverPathRole).toUrl().isValid() ? 1 : 0;
    return covers;
}

void measureCovers(ComicModel &model, const std::function<void()> &setUp, const QString &label, bool gated)
{
    QList<double> first;
    QList<double> second;
    for (int run = 0; run < runs; ++run) {
        setUp(); // a reset forgets which files exist
        first.append(timedMs([&] { coverPass(model); }));
        second.append(timedMs([&] { coverPass(model); }));
    }
    const double ratio = median(second) / median(first);
    out() << QStringLiteral("  cover role, %1 (%2 rows): first pass %3 ms, second %4 ms, ratio %5")
                     .arg(label)
                     .arg(model.rowCount())
                     .arg(median(first), 0, 'f', 2)
                     .arg(median(second), 0, 'f', 2)
                     .arg(ratio, 0, 'f', 2);
    if (gated)
        out() << " (" << verdict(ratio, 0.3) << ")";
    else
        out() << " (comic rows keep their address without a look at the disk)";
    out() << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    QDir().mkpath(dataFolder);

    Generated generated;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
        const QString name = db.connectionName();
        if (db.isOpen()) {
            QElapsedTimer timer;
            timer.start();
            generated = generateLibrary(db, libraryCoversFolderPath(libraryPath));
            out() << "generated " << folderComics << " comics and " << deletedEntries << " entries of gone comics in "
                  << timer.elapsed() << " ms" << Qt::endl;
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (generated.folder == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }

    // The reference, the folder query alone, is timed beside each step on a
    // connection opened for it (outside the timing), so that the load of a
    // shared machine falls on both alike.
    QList<double> reference;
    qsizetype referenceRows = 0;
    const auto timeReference = [&] {
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        const QString name = db.connectionName();
        reference.append(timedMs([&] { referenceRows = DBHelper::getFolderItems(generated.folder, db).size(); }));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    };

    ComicModel model;
    QList<double> loads;
    QList<double> setups;
    for (int run = 0; run < runs; ++run) {
        timeReference();
        loads.append(timedMs([&] { ComicModel::loadFolderItems(generated.folder, dataFolder); }));
        setups.append(timedMs([&] { model.setupFolderModelData(generated.folder, dataFolder); }));
    }
    double referenceMs = median(reference);
    out() << QStringLiteral("DBHelper::getFolderItems (%1 items): %2 ms").arg(referenceRows).arg(referenceMs, 0, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("ComicModel::loadFolderItems, its own connection: %1 ms").arg(median(loads), 0, 'f', 1)
          << Qt::endl;
    const double setupRatio = median(setups) / referenceMs;
    out() << QStringLiteral("setupFolderModelData (%1 rows): %2 ms, %3x the reference (%4)")
                     .arg(model.rowCount())
                     .arg(median(setups), 0, 'f', 1)
                     .arg(setupRatio, 0, 'f', 2)
                     .arg(verdict(setupRatio, 1.3))
          << Qt::endl;

    // One comic added in the middle of the folder order before each reload,
    // each with the same number as those added before it.
    int inserted = 0;
    int otherSignals = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++otherSignals; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++otherSignals; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++otherSignals; });
    QList<double> reloads;
    bool exactlyOneInsert = true;
    for (int run = 0; run < runs; ++run) {
        model.setupFolderModelData(generated.folder, dataFolder);
        {
            QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
            const QString name = db.connectionName();
            {
                QSqlQuery add(db);
                add.exec(QStringLiteral("INSERT INTO comic_info (hash, numPages, number) VALUES ('%1', 24, '4999.5')")
                                 .arg(Bench::comicHash(90000 + run)));
                add.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (%1, "
                                        "last_insert_rowid(), 'added %2.cbz', '/Big/added %2.cbz')")
                                 .arg(generated.folder)
                                 .arg(run));
            }
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        timeReference();
        inserted = 0;
        otherSignals = 0;
        reloads.append(timedMs([&] { model.reload(); }));
        exactlyOneInsert = exactlyOneInsert && inserted == 1 && otherSignals == 0;
    }
    referenceMs = median(reference.mid(runs));
    const double reloadRatio = median(reloads) / referenceMs;
    out() << QStringLiteral("reload after one comic was added (%1 rows): %2 ms, %3x the reference (%4); %5")
                     .arg(model.rowCount())
                     .arg(median(reloads), 0, 'f', 1)
                     .arg(reloadRatio, 0, 'f', 2)
                     .arg(verdict(reloadRatio, 1.3))
                     .arg(exactlyOneInsert ? QStringLiteral("one rowsInserted and nothing else each time")
                                           : QStringLiteral("OTHER SIGNALS than one rowsInserted"))
          << Qt::endl;

    out() << "cover role over every row, twice after a reset:" << Qt::endl;
    measureCovers(model, [&] { model.setupFolderModelData(generated.folder, dataFolder); }, QStringLiteral("folder"),
                  false);
    measureCovers(model, [&] { model.setupReadingListModelData(generated.readingList, dataFolder); },
                  QStringLiteral("gone comics of a reading list"), true);
    return 0;
}
