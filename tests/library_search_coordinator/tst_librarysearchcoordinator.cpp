// The window's search coordinator with the real processors on a small
// library and the real views: what a search, a clear and a reset leave on
// screen (comic rows, folders the tree shows, the page, the signals, the
// search field), and the order of results when searches are held on a latch.

#include "searchlatch.h"

#include "library_models/folderlibrary.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "empty_pages/emptycontainerpages.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "headers/headermodel.h"
#include "library_comics_views/gldriver.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/folderqueryresultprocessor.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"
#include "window/librarywindow.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

// root: Marvel (Spider-Man: spider 01, spider 02), DC (batman 01), Empty.
struct SearchFixture
{
    FolderLibrary library;
    SearchLatch comicLatch;
    SearchLatch folderLatch;
    std::unique_ptr<LibraryWindow> window;
    TessaryContentViewsManager *manager = nullptr;
    LibrarySearchCoordinator *coordinator = nullptr;
    std::unique_ptr<QSignalSpy> fieldSet;
    QMap<QString, qulonglong> ids;

    SearchFixture()
    {
        const quint64 marvel = library.addFolder(1, QStringLiteral("Marvel"));
        const quint64 spider = library.addFolder(marvel, QStringLiteral("Spider-Man"));
        const quint64 dc = library.addFolder(1, QStringLiteral("DC"));
        const quint64 empty = library.addFolder(1, QStringLiteral("Empty"));
        ids = { { "root", 1 }, { "Marvel", marvel }, { "Spider-Man", spider }, { "DC", dc }, { "Empty", empty } };
        library.addComic(spider, QStringLiteral("spider 01.cbz"), 1);
        library.addComic(spider, QStringLiteral("spider 02.cbz"), 2);
        library.addComic(dc, QStringLiteral("batman 01.cbz"), 3);

        window = std::make_unique<LibraryWindow>();
        window->loadLibraryModels(library.dataFolder(), false);
        manager = window->parts().contentViewsManager;
        coordinator = window->parts().searchCoordinator;
        // The field shows a text while its search runs.
        window->parts().headerModel->setSearchText(QStringLiteral("typed"), false);
        fieldSet = std::make_unique<QSignalSpy>(window->parts().headerModel, &HeaderModel::searchTextSet);
        coordinator->comicSearchProcessor().setSearchGate(comicLatch.gate());
        coordinator->folderSearchProcessor().setSearchGate(folderLatch.gate());
        // What the window shows before any search: the library root.
        window->parts().comicModel->setupFolderModelData(1, library.dataFolder());
        manager->showComicsView();
    }

    ~SearchFixture()
    {
        comicLatch.open();
        folderLatch.open();
    }

    // The window's clear callback ran: the field was emptied.
    int clearCalls() const { return int(fieldSet->size()); }

    TessaryFoldersView *foldersView() const { return window->parts().sideBar->foldersView(); }

    QStringList comicRows() const
    {
        QStringList names;
        const ComicModel *model = window->parts().comicModel;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row, 0), ComicModel::FileNameRole).toString();
        return names;
    }

    // The folders the tree shows, by name, at any depth.
    QStringList shownFolders(const QModelIndex &parent = {}) const
    {
        QStringList names;
        const QAbstractItemModel *model = window->parts().folderProxy;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            names << index.data().toString() << shownFolders(index);
        }
        if (!parent.isValid())
            names.sort();
        return names;
    }

    bool treeCollapsed() const
    {
        const QAbstractItemModel *model = window->parts().folderProxy;
        for (int row = 0; row < model->rowCount(); ++row)
            if (foldersView()->isExpanded(model->index(row, 0)))
                return false;
        return true;
    }

    // Every shown folder with shown subfolders is expanded (a folder without
    // any has nothing to expand, and the proxy says so while filtering).
    bool treeExpanded(const QModelIndex &parent = {}) const
    {
        const QAbstractItemModel *model = window->parts().folderProxy;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (model->rowCount(index) > 0 && (!foldersView()->isExpanded(index) || !treeExpanded(index)))
                return false;
        }
        return true;
    }

    QString page() const
    {
        QWidget *current = manager->comicsViewsStack()->currentWidget();
        if (current == manager->comicsView())
            return QStringLiteral("comics");
        if (qobject_cast<NoSearchResultsWidget *>(current))
            return QStringLiteral("no results");
        return QStringLiteral("other");
    }
};

const QStringList allFolders { "DC", "Empty", "Marvel", "Spider-Man" };

} // namespace

class TestLibrarySearchCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        keepGlDriverLoaded();
    }

    // Every case runs the real window.
    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void searches_data()
    {
        QTest::addColumn<QStringList>("texts"); // each run and, unless rejected, its results awaited
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QList<bool>>("disabled"); // comicActionsDisabledChanged, in order
        QTest::addColumn<int>("previousRequests");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("shown"); // search results shown afterwards

        QTest::newRow("a match") << QStringList { "filename:spider" }
                                 << QStringList { "spider 01.cbz", "spider 02.cbz" }
                                 << QStringList { "Marvel", "Spider-Man" } << "comics" << QList<bool> { false } << 0
                                 << false << true;
        QTest::newRow("no match") << QStringList { "filename:nothing" } << QStringList {} << QStringList {}
                                  << "no results" << QList<bool> { true } << 0 << true << true;
        QTest::newRow("no match, then a match")
                << QStringList { "filename:nothing", "filename:batman" } << QStringList { "batman 01.cbz" }
                << QStringList { "DC" } << "comics" << QList<bool> { true, false } << 0 << false << true;
        QTest::newRow("rejected after a match")
                << QStringList { "filename:spider", "(((" } << QStringList { "spider 01.cbz", "spider 02.cbz" }
                << QStringList { "Marvel", "Spider-Man" } << "comics" << QList<bool> { false } << 0 << false << true;
        QTest::newRow("cleared with results") << QStringList { "filename:spider", "" } << QStringList {} << allFolders
                                              << "comics" << QList<bool> { false } << 1 << true << false;
        QTest::newRow("cleared without results") << QStringList { "" } << QStringList {} << allFolders << "comics"
                                                 << QList<bool> {} << 0 << true << false;
    }

    void searches()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, folders);
        QFETCH(QString, page);
        QFETCH(QList<bool>, disabled);
        QFETCH(int, previousRequests);
        QFETCH(bool, collapsed);
        QFETCH(bool, shown);

        SearchFixture f;
        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        QSignalSpy previousSpy(f.coordinator, &LibrarySearchCoordinator::previousNavigationStateRequested);
        // One reset of the proxy per folder result applied.
        QSignalSpy folderResults(f.window->parts().folderProxy, &QAbstractItemModel::modelReset);
        int expectedResults = 0;
        for (const QString &text : texts) {
            f.coordinator->search(text);
            if (text == QLatin1String("(((")) {
                QTest::qWait(300);
            } else if (!text.isEmpty()) {
                ++expectedResults;
                QTRY_COMPARE_WITH_TIMEOUT(disabledSpy.size(), expectedResults, 20000);
                QTRY_COMPARE_WITH_TIMEOUT(folderResults.size(), expectedResults, 20000);
            }
        }
        QCOMPARE(disabledSpy.size(), disabled.size());
        for (int n = 0; n < disabled.size(); ++n)
            QCOMPARE(disabledSpy.at(n).at(0).toBool(), disabled.at(n));
        QCOMPARE(previousSpy.size(), previousRequests);
        if (!rows.isEmpty() || page == QLatin1String("no results"))
            QCOMPARE(f.comicRows(), rows);
        QCOMPARE(f.shownFolders(), folders);
        QCOMPARE(f.page(), page);
        QVERIFY(collapsed ? f.treeCollapsed() : f.treeExpanded());
        QCOMPARE(f.coordinator->searchResultsShown(), shown);
        // The window follows the last report.
        if (!disabled.isEmpty())
            QCOMPARE(f.window->parts().actions->selectAllComicsAction->isEnabled(), !disabled.last());
        QCOMPARE(f.clearCalls(), 0);
    }

    void resetSearchState()
    {
        SearchFixture f;
        QSignalSpy previousSpy(f.coordinator, &LibrarySearchCoordinator::previousNavigationStateRequested);
        QVERIFY(!f.coordinator->resetSearchState());
        QCOMPARE(f.clearCalls(), 0);

        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        f.coordinator->search(QStringLiteral("filename:spider"));
        QTRY_COMPARE_WITH_TIMEOUT(disabledSpy.size(), 1, 20000);
        QTRY_VERIFY(f.window->parts().folderProxy->isFilterEnabled());
        QSignalSpy searches(f.window->parts().headerModel, &HeaderModel::searchChanged);
        QVERIFY(f.coordinator->resetSearchState());
        QCOMPARE(f.clearCalls(), 1);
        QCOMPARE(f.window->parts().headerModel->searchText(), QString());
        QCOMPARE(searches.size(), 0);
        QCOMPARE(previousSpy.size(), 0);
        QCOMPARE(f.shownFolders(), allFolders);
        QVERIFY(f.treeCollapsed());
        QVERIFY(!f.coordinator->searchResultsShown());
        QVERIFY(!f.coordinator->resetSearchState());
        QCOMPARE(f.clearCalls(), 1);
    }

    // Texts typed while a search runs: the running one completes, but only
    // the last text's results reach the screen.
    void burstShowsTheLastText()
    {
        SearchFixture f;
        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        f.comicLatch.close();
        f.coordinator->search(QStringLiteral("filename:spider"));
        QVERIFY(f.comicLatch.waitForArrivals(1));
        f.coordinator->search(QStringLiteral("filename:nothing"));
        f.coordinator->search(QStringLiteral("filename:batman"));
        f.comicLatch.open();
        QTRY_COMPARE_WITH_TIMEOUT(disabledSpy.size(), 1, 20000);
        QTest::qWait(200);
        QCOMPARE(disabledSpy.size(), 1);
        QCOMPARE(f.comicRows(), QStringList { "batman 01.cbz" });
        QTRY_COMPARE(f.shownFolders(), QStringList { "DC" });
    }

    // The field was cleared while the search ran: nothing of it is applied.
    void clearWhileSearching()
    {
        SearchFixture f;
        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        QSignalSpy previousSpy(f.coordinator, &LibrarySearchCoordinator::previousNavigationStateRequested);
        const QStringList rootRows = f.comicRows();
        f.comicLatch.close();
        f.folderLatch.close();
        f.coordinator->search(QStringLiteral("filename:spider"));
        QVERIFY(f.comicLatch.waitForArrivals(1));
        QVERIFY(f.folderLatch.waitForArrivals(1));
        f.coordinator->search(QString());
        f.comicLatch.open();
        f.folderLatch.open();
        QTest::qWait(500);
        QCOMPARE(disabledSpy.size(), 0);
        QCOMPARE(previousSpy.size(), 0);
        QVERIFY(!f.coordinator->searchResultsShown());
        QCOMPARE(f.comicRows(), rootRows);
        QCOMPARE(f.shownFolders(), allFolders);
    }

    // Folder results narrowed the tree before any comic result; clearing
    // brings the whole tree back, and the late comic result is dropped.
    void clearAfterFolderResultsOnly()
    {
        SearchFixture f;
        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        f.comicLatch.close();
        f.coordinator->search(QStringLiteral("filename:batman"));
        QTRY_COMPARE_WITH_TIMEOUT(f.shownFolders(), QStringList { "DC" }, 20000);
        QVERIFY(!f.coordinator->searchResultsShown());
        f.coordinator->search(QString());
        QCOMPARE(f.shownFolders(), allFolders);
        QVERIFY(f.treeCollapsed());
        f.comicLatch.open();
        QTest::qWait(500);
        QCOMPARE(disabledSpy.size(), 0);
        QVERIFY(!f.coordinator->searchResultsShown());
        QCOMPARE(f.shownFolders(), allFolders);
    }

    // Both results were handed over, but the window went before this thread
    // took them: the queued deliveries go with the coordinator and must free
    // the rows and the tree (the leak checker of the sanitizer build reports
    // them otherwise).
    void resultsInFlightWhenTheWindowGoes()
    {
        SearchFixture f;
        QSemaphore handedOver;
        // Connected after the coordinator, so each runs once its delivery is
        // queued; on the worker threads.
        connect(&f.coordinator->comicSearchProcessor(), &Tessary::ComicQueryResultProcessor::newData,
                [&handedOver] { handedOver.release(); });
        connect(&f.coordinator->folderSearchProcessor(), &Tessary::FolderQueryResultProcessor::newData,
                [&handedOver] { handedOver.release(); });
        QSignalSpy disabledSpy(f.coordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        f.coordinator->search(QStringLiteral("filename:spider"));
        // Blocks this thread, so neither delivery can be taken before the window goes.
        QVERIFY(handedOver.tryAcquire(2, 20000));
        f.window.reset();
        QCOMPARE(disabledSpy.size(), 0);
    }
};

QTEST_MAIN(TestLibrarySearchCoordinator)
#include "tst_librarysearchcoordinator.moc"
