// The grid scene's models over a generated folder "Big" holding 200
// sub-folders and 10,000 comics. Prints the median time of each step and its
// ratio to the reference measured in the same run:
// - GridContentModel::data for every role of every row, against
//   FolderModel::data and ComicModel::data for the roles the grid reads of
//   them (target at most 1.3x);
// - selectedComicsInfo with every comic selected, against one pass reading
//   the same roles of the same rows (target at most 1.5x).
// Each ratio is the median over turns in which the reference and the step
// run one after the other.

#include "benchtiming.h"

#include "grid/gridcontentmodel.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"

#include "db/databasemanagement.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using Bench::median;
using Bench::timedMs;

namespace {

// These counts set the loops in fill, and subFolders also offsets the comics' hash numbers.
// Folders use 0 to 199 and comics start at 200, so no comic shares its 40-digit prefix with a
// folder.
constexpr int subFolders = 200;
constexpr int comics = 10000;

// Reports the driver's error on stderr and returns false, which fill turns into its own failure
// value of 0.
bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    std::fprintf(stderr, "statement failed: %s\n", qPrintable(query.lastError().text()));
    return false;
}

// Writes the whole library through plain SQL and returns the id of "Big", or 0 as soon as opening
// the database or a statement fails. The models are set up only afterwards, so they read finished
// data.
quint64 fill(const QString &dataFolder)
{
    const QString connectionName = QStringLiteral("bench-grid-fill");
    quint64 big = 0;
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(dataFolder + QStringLiteral("/library.tdb"));
        const QString name = created.connectionName();
        // The handle is cleared before the connection is removed, since Qt warns about a
        // connection still in use while a QSqlDatabase refers to it. The name has to be copied
        // first for the same reason.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    {
        // The second connection lives in its own block, so that db and the three queries are
        // destroyed before removeDatabase is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(dataFolder + QStringLiteral("/library.tdb"));
        if (!db.open())
            return 0;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One transaction spans all 20,201 inserts: 201 folders, 10,000 info rows and 10,000
        // comics. Without it SQLite would commit each statement separately, which makes filling
        // far slower.
        db.transaction();
        QSqlQuery folder(db);
        // The :added placeholder stands twice in the statement, so a single bound value fills both
        // the added and the updated column.
        folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added, updated, numChildren, "
                                      "firstChildHash) VALUES (:parent, :name, :path, :added, :added, 3, :hash)"));
        folder.bindValue(QStringLiteral(":parent"), 1);
        folder.bindValue(QStringLiteral(":name"), QStringLiteral("Big"));
        folder.bindValue(QStringLiteral(":path"), QStringLiteral("/Big"));
        folder.bindValue(QStringLiteral(":added"), now);
        folder.bindValue(QStringLiteral(":hash"), QString());
        if (!exec(folder))
            return 0;
        // Read before the loop runs the same query again, because each further insert changes what
        // lastInsertId returns. Every sub-folder and comic below takes this id as its parent.
        big = folder.lastInsertId().toULongLong();
        for (int i = 0; i < subFolders; ++i) {
            folder.bindValue(QStringLiteral(":parent"), big);
            folder.bindValue(QStringLiteral(":name"), QStringLiteral("Volume %1").arg(i));
            folder.bindValue(QStringLiteral(":path"), QStringLiteral("/Big/Volume %1").arg(i));
            // Each sub-folder is one day (86,400 seconds) older than the one before it, so the
            // last one, i = 199, dates from 199 days ago.
            folder.bindValue(QStringLiteral(":added"), now - i * 86400);
            // The index is written in hexadecimal and padded with zeros to 40 digits, then "100"
            // is appended. For i = 10 that is 39 zeros, "a" and "100".
            folder.bindValue(QStringLiteral(":hash"), QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')) + "100");
            if (!exec(folder))
                return 0;
        }
        QSqlQuery info(db);
        info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages, currentPage, hasBeenOpened, read, added, "
                                    "number, series, title) VALUES (:hash, 24, :page, :opened, :read, :added, :number, "
                                    ":series, :title)"));
        QSqlQuery comic(db);
        comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parent, "
                                     ":info, :fileName, :path)"));
        for (int i = 0; i < comics; ++i) {
            // The first comic gives 200, hexadecimal c8, padded to 40 digits and followed by
            // 20000000. The last one ends in 20009999, so the hashes all have 48 characters and
            // are all different.
            info.bindValue(QStringLiteral(":hash"),
                           QStringLiteral("%1").arg(i + subFolders, 40, 16, QLatin1Char('0'))
                                   + QString::number(20000000 + i));
            // The page runs from 1 to 24 and starts over, which keeps it within the 24 pages set
            // in the statement: i = 23 gives 24, i = 24 gives 1.
            info.bindValue(QStringLiteral(":page"), i % 24 + 1);
            // The opened and read flags follow different cycles, so the rows hold every
            // combination of them: i = 5 is only opened, i = 7 only read, i = 35 both and i = 1
            // neither.
            info.bindValue(QStringLiteral(":opened"), i % 5 == 0);
            info.bindValue(QStringLiteral(":read"), i % 7 == 0);
            // The dates cover 400 days and then repeat, so i = 400 has the same date as i = 0.
            info.bindValue(QStringLiteral(":added"), now - (i % 400) * 86400);
            info.bindValue(QStringLiteral(":number"), QString::number(i));
            info.bindValue(QStringLiteral(":series"), QStringLiteral("Series %1").arg(i % 12));
            info.bindValue(QStringLiteral(":title"), QStringLiteral("Title of comic %1").arg(i));
            if (!exec(info))
                return 0;
            comic.bindValue(QStringLiteral(":parent"), big);
            // The info row must be inserted first, because the comic row refers to it by the id
            // that insert has just produced.
            comic.bindValue(QStringLiteral(":info"), info.lastInsertId());
            comic.bindValue(QStringLiteral(":fileName"), QStringLiteral("comic %1.cbz").arg(i));
            comic.bindValue(QStringLiteral(":path"), QStringLiteral("/Big/comic %1.cbz").arg(i));
            if (!exec(comic))
                return 0;
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return big;
}

// The two times are medians taken separately, so ratio is generally not their quotient. With turns
// of 10 and 12, 20 and 22, 10 and 15 ms, the medians are 10 and 15 ms, but the turn ratios 1.2,
// 1.1 and 1.5 give 1.2.
struct Compared
{
    double referenceMs = 0;
    double measuredMs = 0;
    double ratio = 0;
};

// The reference and the step run in turns, so that both meet the same load
// of a shared machine; the ratio is the median of the ratios of each turn.
Compared compare(int runs, const std::function<void()> &reference, const std::function<void()> &measured)
{
    // Both sides run once untimed, so that costs paid only on first use stay out of the first
    // turn's ratio.
    reference(); // warm
    measured();
    QList<double> referenceTimes;
    QList<double> measuredTimes;
    QList<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const double r = timedMs(reference);
        const double m = timedMs(measured);
        referenceTimes << r;
        measuredTimes << m;
        ratios << m / r;
    }
    return { median(referenceTimes), median(measuredTimes), median(ratios) };
}

// The folder model's and the comic model's roles the grid's 26 roles read.
const QList<int> folderRoles { FolderModel::NameRole,       FolderModel::NameRole,        FolderModel::IdRole,
                               FolderModel::CoverPathRole,  FolderModel::AddedRole,       FolderModel::TypeRole,
                               FolderModel::ShowRecentRole, FolderModel::RecentRangeRole, FolderModel::UpdatedRole,
                               FolderModel::FinishedRole,   FolderModel::NameRole };
// Together with folderRoles this fixes the reference's work: 11 reads for each of 200 folders and
// 20 for each of 10,000 comics. When the grid starts reading another role, the lists must follow,
// or the ratio compares unequal work.
const QList<int> comicRoles { ComicModel::NumberRole,        ComicModel::TitleRole,       ComicModel::FileNameRole,
                              ComicModel::NumPagesRole,      ComicModel::IdRole,          ComicModel::ReadColumnRole,
                              ComicModel::CurrentPageRole,   ComicModel::RatingRole,      ComicModel::HasBeenOpenedRole,
                              ComicModel::CoverPathRole,     ComicModel::AddedRole,       ComicModel::TypeRole,
                              ComicModel::ShowRecentRole,    ComicModel::RecentRangeRole, ComicModel::ReadableTitleRole,
                              ComicModel::KindRole,          ComicModel::AvailableRole,   ComicModel::LastKnownNameRole,
                              ComicModel::ListItemIdRole,    ComicModel::ListIdRole };

// What selectedComicsInfo reads of a row, without its bookkeeping.
int readSummaryRoles(const ComicModel &model)
{
    // Every value read goes into this sum, which the caller adds to its checksum, so that the
    // reads have a visible result.
    int touched = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        touched += index.data(ComicModel::KindRole).isValid();
        touched += index.data(ComicModel::ReadColumnRole).toBool();
        touched += index.data(ComicModel::HasBeenOpenedRole).toBool();
        touched += index.data(ComicModel::CurrentPageRole).toInt() > 0;
        touched += index.data(ComicModel::NumPagesRole).toInt() > 0;
        touched += index.data(ComicModel::AvailableRole).toBool();
        touched += int(index.data(ComicModel::HashRole).toString().size());
        touched += int(index.data(ComicModel::SeriesRole).toString().trimmed().size());
        // Only the first three rows are asked for their cover path; the other roles are read for
        // every row.
        if (row < 3)
            touched += index.data(ComicModel::CoverPathRole).isValid();
    }
    return touched;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the default has to be in
    // the environment before that. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that, or a negative count, to one
    // run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    // The directory is deleted with this object. Being declared before the models, it is destroyed
    // after them, so the library's files outlive its readers.
    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    const quint64 big = fill(dataFolder);
    if (big == 0) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }

    FolderModel folderModel;
    folderModel.setupModelData(dataFolder);
    ComicModel comicModel;
    comicModel.setupFolderModelData(big, dataFolder);
    // A plain QModelIndex holds only as long as the folder model's structure does not change. The
    // grid setup and the timed reads both use it, so folderModel must not be reloaded after this
    // point.
    const QModelIndex bigIndex = folderModel.getIndexFromFolderId(big);
    GridContentModel grid;
    grid.setComicModel(&comicModel);
    grid.setFolderSource(&folderModel, bigIndex);
    grid.setColumnCount(6);

    // The sum keeps the reads from being optimised away.
    qsizetype sink = 0;
    // Fetched once, outside the timed code, so that building the role table does not count towards
    // the measured step.
    const QList<int> gridRoles = grid.roleNames().keys();
    const Compared data = compare(
            runs,
            [&] {
                // The reference walks the children of "Big" first and then the comics, whereas the
                // grid offers its rows as one flat range.
                for (int row = 0; row < folderModel.rowCount(bigIndex); ++row) {
                    const QModelIndex index = folderModel.index(row, 0, bigIndex);
                    for (int role : folderRoles)
                        sink += index.data(role).isValid();
                }
                for (int row = 0; row < comicModel.rowCount(); ++row) {
                    const QModelIndex index = comicModel.index(row, 0);
                    for (int role : comicRoles)
                        sink += index.data(role).isValid();
                }
            },
            [&] {
                for (int row = 0; row < grid.rowCount(); ++row) {
                    const QModelIndex index = grid.index(row);
                    for (int role : gridRoles)
                        sink += index.data(role).isValid();
                }
            });

    TessaryComicsSelectionHelper selection;
    selection.setModel(&comicModel);
    // Selecting happens before the comparison starts, so only the building of the summary is
    // timed.
    selection.selectAll();
    QVariantMap summary;
    // The summary is overwritten on each turn; the last one supplies the selected count printed
    // below, which shows whether every comic took part.
    const Compared info = compare(
            runs, [&] { sink += readSummaryRoles(comicModel); },
            [&] { summary = selection.selectedComicsInfo(); });

    std::printf("grid rows: %d (%d folders, %d spacers, %d comics), %lld roles, %d runs each\n", grid.rowCount(),
                grid.folderRowCount(), grid.spacerRowCount(), comicModel.rowCount(),
                static_cast<long long>(gridRoles.size()), runs);
    std::printf("FolderModel + ComicModel data, same roles: %8.2f ms\n", data.referenceMs);
    std::printf("GridContentModel::data, every role:        %8.2f ms  %.2f x (target <= 1.3 x)\n", data.measuredMs,
                data.ratio);
    std::printf("one pass over the summary's roles:         %8.2f ms\n", info.referenceMs);
    std::printf("selectedComicsInfo, %5d selected:        %8.2f ms  %.2f x (target <= 1.5 x)\n",
                summary.value(QStringLiteral("count")).toInt(), info.measuredMs, info.ratio);
    // Printing the sum is what makes it observable, so the compiler has to keep the reads that
    // feed it.
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
