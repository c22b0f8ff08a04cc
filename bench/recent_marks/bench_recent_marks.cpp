// Prints, for a generated library of 50,000 comics in 10,000 folders (100
// series folders of 99 volumes each, 5 comics in every folder):
// - FolderModel::reload with nothing changed (the reference),
// - RecentVisibilityCoordinator::updateTimeRange for a changed number of
//   days while a volume's comics are shown (target: at most 0.5 x),
// - the same while the "Recent" list is shown, which reads that list again
//   (for information),
// each the median of several runs taken in turns with the reference.
//
//   bench_recent_marks [runs]

#include "benchlibrary.h"
#include "benchtiming.h"

#include "db/databasemanagement.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "options/recentvisibilitycoordinator.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int seriesCount = 100;
constexpr int volumesPerSeries = 99;
constexpr int comicsPerFolder = 5;

bool fill(const QString &dataFolder, quint64 *shownVolume)
{
    QString connection;
    bool ok = false;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(dataFolder + QStringLiteral("/library.tdb"));
        connection = db.connectionName();
        ok = db.isOpen() && db.transaction();
        const QList<quint64> volumes = ok
                ? Bench::generateSeriesLibrary(db, seriesCount, volumesPerSeries, comicsPerFolder)
                : QList<quint64>();
        ok = ok && !volumes.isEmpty() && db.commit();
        if (ok)
            *shownVolume = volumes.at(volumes.size() / 2);
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

int countRows(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    int rows = model.rowCount(parent);
    for (int row = 0, count = rows; row < count; ++row)
        rows += countRows(model, model.index(row, 0, parent));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;

    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    quint64 shownVolume = 0;
    if (!fill(dataFolder, &shownVolume)) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }

    QSettings settings(dir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    FolderModel folders;
    folders.setupModelData(dataFolder);
    ComicModel comics;
    comics.setupFolderModelData(shownVolume, dataFolder);
    RecentVisibilityCoordinator coordinator(&settings, &folders, &comics);
    int changes = 0;
    QObject::connect(&folders, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    QObject::connect(&comics, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });

    // Every run changes the number of days, as a move of the slider does.
    int days = 1;
    const auto changeDays = [&] {
        days = days == 1 ? 2 : 1;
        settings.setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), days);
        coordinator.updateTimeRange();
    };

    const auto [reload, folderShown] = Bench::alternatingMediansMs(
            runs, [&] { folders.reload(); }, changeDays);
    const int changesPerRun = changes / (runs + 1);

    comics.setupRecentModelData(dataFolder);
    const auto [reloadAgain, recentShown] = Bench::alternatingMediansMs(
            runs, [&] { folders.reload(); }, changeDays);

    std::printf("folders: %d, comics: %d, shown volume: %d comics, %d runs each\n", countRows(folders),
                countRows(folders) * comicsPerFolder, comicsPerFolder, runs);
    std::printf("FolderModel::reload, nothing changed:     %8.2f ms (reference)\n", reload);
    std::printf("recent days changed, a volume shown:      %8.2f ms  %.2f x (target <= 0.5 x), %d dataChanged\n",
                folderShown, folderShown / reload, changesPerRun);
    std::printf("recent days changed, Recent list shown:   %8.2f ms  %.2f x of its reload run (%.2f ms), %d rows\n",
                recentShown, recentShown / reloadAgain, reloadAgain, comics.rowCount());
    return 0;
}
