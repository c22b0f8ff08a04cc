// Opening a folder of 10,000 comics as the user does: a click in the folders
// tree reaches the navigation controller, which loads the comic model from
// the library database, hands it to the classic view and shows it; the time
// runs until the view's table paints. The reference, in the same run and in
// turns with it, is one query of the same rows through the SQLite C
// interface (open, prepare, step through every column of every row, close):
// what loading the folder cannot do without. Target: at most 1.5x. The parts
// of the open are timed within it. The view
// shows another folder before each open, as when the user moves on to the
// next one. Needs a display (xvfb-run -a).

#include "benchlibrary.h"
#include "benchtiming.h"
#include "support/windowwait.h"

#include "actions/librarywindowactions.h"
#include "comics_views/classiccomicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
// The benchmark reads the rows with the very statement the model uses.
#include "db/dbhelper_p.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/themes/thememanager.h"
#include "headers/headermodel.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

using Bench::median;
using Bench::out;

namespace {

constexpr int folderComics = 10000;
constexpr int runs = 11;

// The comic model's own statement for a folder, with its column list.
QByteArray folderQuery()
{
    return (QStringLiteral("SELECT ") + DBHelperPrivate::comicSelectList()
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = ?"))
            .toUtf8();
}

// Every column of every row, as values a model would keep.
qint64 readWithSqlite(const QString &dbFile, quint64 folderId)
{
    static const QByteArray query = folderQuery();
    sqlite3 *db = nullptr;
    qint64 cells = 0;
    if (sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, query.constData(), int(query.size()), &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, sqlite3_int64(folderId));
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int column = 0; column < columns; ++column) {
                    if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
                        cells += QString::fromUtf8(
                                         reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                         sqlite3_column_bytes(statement, column))
                                         .size();
                    else
                        cells += sqlite3_column_int64(statement, column) != 0;
                }
            }
        } else {
            out() << "the reference query failed: " << sqlite3_errmsg(db) << Qt::endl;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return cells;
}

// Catches the first paint of a widget after arm().
class PaintProbe : public QObject
{
public:
    explicit PaintProbe(QWidget *target)
        : m_target(target)
    {
        target->installEventFilter(this);
    }
    void arm(const QElapsedTimer *clock)
    {
        m_clock = clock;
        m_paintedAt = -1;
    }
    qint64 paintedAt() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint && m_clock && m_paintedAt < 0)
            m_paintedAt = m_clock->nsecsElapsed();
        return false;
    }

private:
    QWidget *m_target;
    const QElapsedTimer *m_clock = nullptr;
    qint64 m_paintedAt = -1;
};

struct Library
{
    QString dataFolder;
    quint64 bigId = 0;
    quint64 otherId = 0;
};

Library generate(const QString &libraryPath)
{
    Library library;
    library.dataFolder = libraryDataFolderPath(libraryPath);
    QDir().mkpath(library.dataFolder);
    QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
    const QString name = db.connectionName();
    if (db.isOpen()) {
        db.transaction();
        library.bigId = Bench::generateBigFolder(db, folderComics, [](int n) {
            Bench::GeneratedComic comic;
            comic.currentPage = n % 24 + 1;
            comic.opened = n % 7 == 0;
            comic.read = n % 5 == 0;
            comic.number = QString::number(n);
            comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
            return comic;
        });
        // A small folder to stand on between the opens.
        QSqlQuery other(db);
        if (library.bigId != 0
            && other.exec(QStringLiteral("INSERT INTO folder (parentId, name, path) VALUES (1, 'Other', '/Other')"))) {
            library.otherId = other.lastInsertId().toULongLong();
            QSqlQuery comics(db);
            comics.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) SELECT %1, "
                                       "comicInfoId, fileName, '/Other/' || fileName FROM comic WHERE parentId = %2 "
                                       "LIMIT 20")
                                .arg(library.otherId)
                                .arg(library.bigId));
        }
        db.commit();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return library;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibraryBench"));
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const Library library = generate(libraryPath);
    if (library.otherId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }

    // The parts the window builds for a folder open, over a context.
    QSettings settings(dir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(QStringLiteral("COMICS_VIEW_STATUS"), int(Tessary::Flow));
    ComicModel comics;
    FolderModel folders;
    FolderModelProxy folderProxy;
    ReadingListModel lists;
    ReadingListModelProxy listProxy;
    TessaryHistoryController history;
    auto host = std::make_unique<QWidget>();
    LibraryWindowActions actions;
    actions.createActions(host.get(), &settings);
    HeaderModel header(actions.backAction, actions.forwardAction, actions.optionsAction, actions.serverConfigAction,
                       actions.helpAboutAction, actions.toggleFullScreenAction, actions.gridViewAction,
                       actions.flowViewAction, actions.infoViewAction);
    LibraryContext context(&settings, &actions, &history, &header,
                           { &comics, &folders, &folderProxy, &lists, &listProxy });
    auto *foldersView = new TessaryFoldersView;
    auto *listsView = new TessaryReadingListsView;
    auto *toolbar = new QToolBar;
    auto *manager = new TessaryContentViewsManager(&settings, &context, toolbar, nullptr, host.get());
    auto *layout = new QHBoxLayout(host.get());
    layout->addWidget(foldersView);
    layout->addWidget(listsView);
    layout->addWidget(manager->comicsViewsStack(), 1);
    manager->comicsView()->setToolBar(toolbar);
    auto search
            = std::make_unique<LibrarySearchCoordinator>(&folders, &folderProxy, &comics, foldersView, manager, [] {});
    auto navigation
            = std::make_unique<TessaryNavigationController>(&context, manager, search.get(), foldersView, listsView);
    QObject::connect(&context, &LibraryContext::comicActionsDisabledRequested, host.get(), [&](bool disabled) {
        actions.disableComicsActions(disabled);
        if (!disabled)
            manager->updateComicActionsForSelection();
    });
    folders.setupModelData(library.dataFolder);
    folderProxy.setSourceModel(&folders);
    foldersView->setModel(&folderProxy);
    lists.setupReadingListsData(library.dataFolder);
    listProxy.setSourceModel(&lists);
    listsView->setModel(&listProxy);

    auto *classic = qobject_cast<ClassicComicsView *>(manager->comicsView());
    auto *table = classic ? classic->findChild<QTableView *>() : nullptr;
    if (!table) {
        out() << "the classic view is not current" << Qt::endl;
        return 1;
    }
    host->resize(1300, 800);
    host->show();
    if (!QTest::qWaitForWindowExposed(host.get(), TestSupport::windowWaitMs))
        out() << "the parts were not shown" << Qt::endl;
    PaintProbe probe(table->viewport());

    const QModelIndex big = folderProxy.mapFromSource(folders.getIndexFromFolderId(library.bigId));
    const QModelIndex other = folderProxy.mapFromSource(folders.getIndexFromFolderId(library.otherId));
    const QString dbFile = libraryDbFilePath(libraryPath);

    // The parts of each open, on the clock of the open itself: the comic
    // model's load (the query and its rows) up to its reset, and the classic
    // view taking the model, by its own parts; the rest is the other view
    // code and the paint.
    struct Open
    {
        double totalMs = 0;
        double modelMs = 0;
        ClassicComicsView::SetModelTimes view;
    };
    QElapsedTimer clock;
    qint64 modelReadyNs = -1;
    QObject::connect(&comics, &QAbstractItemModel::modelReset, host.get(), [&] {
        if (modelReadyNs < 0)
            modelReadyNs = clock.nsecsElapsed();
    });
    QList<Open> opens;
    QList<double> references;
    qint64 cells = 0;
    for (int run = 0; run <= runs; ++run) {
        navigation->selectedFolder(other);
        QTest::qWait(200);

        probe.arm(&clock);
        modelReadyNs = -1;
        clock.start();
        navigation->selectedFolder(big);
        while (probe.paintedAt() < 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const Open open { double(probe.paintedAt()) / 1e6, double(modelReadyNs) / 1e6, classic->lastSetModelTimes() };

        const double reference = Bench::timedMs([&] { cells += readWithSqlite(dbFile, library.bigId); });
        if (run == 0)
            continue; // warms the caches
        opens.append(open);
        references.append(reference);
    }
    // The parts printed are those of the open of median length, so that they
    // add up within it.
    std::sort(opens.begin(), opens.end(), [](const Open &a, const Open &b) { return a.totalMs < b.totalMs; });
    const Open &typical = opens.at(opens.size() / 2);
    out() << "folder of " << comics.rowCount() << " comics on " << QGuiApplication::platformName() << " (" << cells
          << " cells read by the reference)" << Qt::endl;
    const double ratio = typical.totalMs / median(references);
    out() << QStringLiteral("  folder open, click to first paint: %1 ms; one SQLite C query of the rows: %2 ms; "
                            "ratio %3 (%4)")
                     .arg(typical.totalMs, 0, 'f', 2)
                     .arg(median(references), 0, 'f', 2)
                     .arg(ratio, 0, 'f', 2)
                     .arg(ratio <= 1.5 ? QStringLiteral("within 1.5x") : QStringLiteral("OVER the 1.5x target"))
          << Qt::endl;
    const ClassicComicsView::SetModelTimes &view = typical.view;
    const double viewMs = view.tableMs + view.flowMs + view.headerMs + view.stateColumnMs;
    const auto row = [](const char *name, double ms) {
        out() << QStringLiteral("    %1 %2 ms").arg(QLatin1String(name), -44).arg(ms, 8, 'f', 2) << Qt::endl;
    };
    out() << "  of which, in the same open:" << Qt::endl;
    row("the comic model's load, to its reset", typical.modelMs);
    row("ClassicComicsView::setModel", viewMs);
    row("  the table taking the model", view.tableMs);
    row("  the cover flow's paths and marks", view.flowMs);
    row("  the header: layout and column fitting", view.headerMs);
    row("  the state column", view.stateColumnMs);
    row("the rest: other view code, layout, paint", typical.totalMs - typical.modelMs - viewMs);
    navigation.reset();
    search.reset();
    host.reset();
    return 0;
}
