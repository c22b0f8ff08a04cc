// Prints, for a generated library of 50,000 comics in 10,000 folders (100 top
// folders of 99 subfolders, 5 comics in each folder), with a query that
// matches in every folder:
// - the time from LibrarySearchCoordinator::search to both results applied
//   (comic model reset, view and page, folder proxy reset, expandAll), beside
//   the two searches' SQL run directly through QSqlQuery with their rows
//   read, one after the other (target: at most 1.3 x);
// - the longest stall of the main thread while a result is applied, beside
//   QTreeView::expandAll over a QStandardItemModel of the same tree
//   (target: at most 2 x);
// each the median of several warm runs, measured in the same run.
//
//   bench_search_coordinator [runs]

#include "content/tessarycontentviewsmanager.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "util/librarypaths.h"
#include "window/librarywindow.h"

#include "benchseriestree.h"
#include "benchtiming.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int topFolders = 100;
constexpr int subfolders = 99;
constexpr int comicsPerFolder = 5;

// The application, timing what the main thread spends on each queued call
// delivered to one object.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QObject *watched = nullptr;
    double longestMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != watched || event->type() != QEvent::MetaCall)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        return result;
    }
};

// Reads every row of the query, as the processors do.
qsizetype drain(QSqlQuery &query)
{
    qsizetype rows = 0;
    while (query.next()) {
        const QSqlRecord record = query.record();
        for (int c = 0; c < record.count(); ++c)
            (void)query.value(c);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(settingsDir.path()));
    TimingApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString dataFolder = libraryDataFolderPath(dir.path());
    QDir().mkpath(dataFolder);
    if (!Bench::generateSeriesTree(dataFolder, Bench::SeriesTree { topFolders, subfolders, comicsPerFolder, true })) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }
    // Every comic matches, so every folder holds a match.
    const QString text = QStringLiteral("filename:issue");

    qsizetype comicRows = 0;
    qsizetype folderRows = 0;
    const auto runQueries = [&] {
        QString connection;
        {
            QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
            connection = db.connectionName();
            QSqlQuery comics = DBHelper::comicsSearchQuery(db, text, 500, std::nullopt);
            comicRows = drain(comics);
            QSqlQuery folders = DBHelper::foldersSearchQuery(db, text);
            folderRows = drain(folders);
        }
        QSqlDatabase::removeDatabase(connection);
    };

    // The window as the program builds it, on this library, showing its root.
    LibraryWindow window;
    const LibraryWindow::Parts parts = window.parts();
    window.loadLibraryModels(dataFolder, false);
    parts.comicModel->setupFolderModelData(1, dataFolder);
    parts.contentViewsManager->showComicsView();
    LibrarySearchCoordinator &coordinator = *parts.searchCoordinator;
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    app.watched = &coordinator;

    // The same tree of names in a standard model, all expanded at once.
    QStandardItemModel standard;
    for (int t = 0; t < topFolders; ++t) {
        auto *top = new QStandardItem(QStringLiteral("Series %1").arg(t));
        for (int s = 0; s < subfolders; ++s)
            top->appendRow(new QStandardItem(QStringLiteral("Volume %1").arg(s)));
        standard.appendRow(top);
    }
    QTreeView plain;
    plain.setModel(&standard);
    plain.resize(300, 800);
    plain.show();
    QCoreApplication::processEvents();

    // Ours and the reference take turns, so that both see the machine as it
    // is at that moment: its speed drifts between runs and between cores.
    int comicResults = 0;
    QObject::connect(&coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged, [&] { ++comicResults; });
    QList<double> searchTimes;
    QList<double> stalls;
    QList<double> expandTimes;
    QList<double> queryTimes;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer queries;
        queries.start();
        runQueries();
        const double direct = double(queries.nsecsElapsed()) / 1e6;

        coordinator.search(QString());
        QCoreApplication::processEvents();
        app.longestMs = 0;
        const int before = comicResults;
        QElapsedTimer timer;
        timer.start();
        coordinator.search(text);
        while (comicResults == before || !parts.folderProxy->isFilterEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;

        plain.collapseAll();
        QCoreApplication::processEvents();
        timer.restart();
        plain.expandAll();
        const double expand = double(timer.nsecsElapsed()) / 1e6;
        if (i > 0) { // the first is the warm-up
            searchTimes << elapsed;
            stalls << app.longestMs;
            expandTimes << expand;
            queryTimes << direct;
        }
    }
    const double searchMs = Bench::median(searchTimes);
    const double stallMs = Bench::median(stalls);
    const double expandReference = Bench::median(expandTimes);
    const double sqlReference = Bench::median(queryTimes);

    std::printf("library: %d comics in %d folders; %lld comic rows (limit 500), %lld folder rows\n",
                topFolders * (subfolders + 1) * comicsPerFolder, topFolders * (subfolders + 1),
                static_cast<long long>(comicRows), static_cast<long long>(folderRows));
    std::printf("search to both results applied: %.1f ms, both queries directly: %.1f ms, ratio %.2f (target <= 1.3)\n",
                searchMs, sqlReference, searchMs / sqlReference);
    std::printf("longest main-thread stall applying a result: %.1f ms, QTreeView::expandAll of the same tree: %.1f ms, "
                "ratio %.2f (target <= 2)\n",
                stallMs, expandReference, stallMs / expandReference);
    return 0;
}
