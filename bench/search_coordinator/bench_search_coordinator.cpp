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
        const auto addComics = [&](qint64 folderId, const QString &path, int series) {
            for (int c = 0; ok && c < comicsPerFolder; ++c, ++n) {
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
        for (int t = 0; ok && t < topFolders; ++t) {
            const QString topPath = QStringLiteral("/Series %1").arg(t);
            const qint64 top = addFolder(1, topPath.mid(1), topPath);
            addComics(top, topPath, t);
            for (int s = 0; ok && s < subfolders; ++s) {
                const QString path = topPath + QStringLiteral("/Volume %1").arg(s);
                addComics(addFolder(top, path.section(QLatin1Char('/'), -1), path), path, t);
            }
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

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
    if (!fill(dataFolder)) {
        std::fprintf(stderr, "could not generate the library\n");
        return 1;
    }
    // Every comic matches, so every folder holds a match.
    const QString text = QStringLiteral("filename:issue");

    qsizetype comicRows = 0;
    qsizetype folderRows = 0;
    const double sqlReference = Bench::medianMs(runs, [&] {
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
    });

    // The window as the program builds it, on this library, showing its root.
    LibraryWindow window;
    window.loadLibraryModels(dataFolder, false);
    window.comicModel()->setupFolderModelData(1, dataFolder);
    window.contentViewsManager()->showComicsView();
    LibrarySearchCoordinator &coordinator = *window.searchCoordinator();
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    app.watched = &coordinator;

    int comicResults = 0;
    QObject::connect(&coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged, [&] { ++comicResults; });
    QList<double> searchTimes;
    QList<double> stalls;
    for (int i = 0; i <= runs; ++i) {
        coordinator.search(QString());
        QCoreApplication::processEvents();
        app.longestMs = 0;
        const int before = comicResults;
        QElapsedTimer timer;
        timer.start();
        coordinator.search(text);
        while (comicResults == before || !window.folderProxy()->isFilterEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (i > 0) { // the first is the warm-up
            searchTimes << elapsed;
            stalls << app.longestMs;
        }
    }
    const double searchMs = Bench::median(searchTimes);
    const double stallMs = Bench::median(stalls);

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
    QList<double> expandTimes;
    for (int i = 0; i <= runs; ++i) {
        plain.collapseAll();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        plain.expandAll();
        if (i > 0)
            expandTimes << double(timer.nsecsElapsed()) / 1e6;
    }
    const double expandReference = Bench::median(expandTimes);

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
