// The navigation controller on the real window, views manager and search
// coordinator, over a small fixture library: which page a source shows, the
// comic actions, the grid's root information, history without second loads,
// entries whose folder or list has gone, and the refresh protocol.

#include "library_models/folderlibrary.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "db/dbhelper.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"
#include "window/librarywindow.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

// root: Series (Vol 1: two comics), Parents (only sub-folders: Child with a
// comic), Empty; lists: an empty smart list and a reading list.
struct NavigationFixture
{
    FolderLibrary library;
    std::unique_ptr<LibraryWindow> window;
    TessaryContentViewsManager *manager = nullptr;
    LibrarySearchCoordinator *coordinator = nullptr;
    TessaryNavigationController *navigation = nullptr;
    QMap<QString, quint64> ids;

    NavigationFixture()
    {
        ids["Series"] = library.addFolder(1, QStringLiteral("Series"));
        ids["Vol 1"] = library.addFolder(ids["Series"], QStringLiteral("Vol 1"));
        ids["Parents"] = library.addFolder(1, QStringLiteral("Parents"));
        ids["Child"] = library.addFolder(ids["Parents"], QStringLiteral("Child"));
        ids["Empty"] = library.addFolder(1, QStringLiteral("Empty"));
        library.addComic(ids["Vol 1"], QStringLiteral("vol 1 01.cbz"), 1);
        library.addComic(ids["Vol 1"], QStringLiteral("vol 1 02.cbz"), 2);
        library.addComic(ids["Child"], QStringLiteral("child 01.cbz"), 3);
        library.addComic(1, QStringLiteral("root 01.cbz"), 4);
        ids["smart"] = DBHelper::insertSmartList(QStringLiteral("Nothing"), QStringLiteral("filename:zzz"),
                                                 library.db()).value_or(0);

        window = std::make_unique<LibraryWindow>();
        window->folderModel()->setupModelData(library.dataFolder());
        window->readingListModel()->setupReadingListsData(library.dataFolder());
        manager = new TessaryContentViewsManager(window->settings(), window.get());
        coordinator = new LibrarySearchCoordinator(window->folderModel(), window->folderProxy(),
                                                   window->comicModel(), window->sideBar()->foldersView, manager,
                                                   [] { }, window.get());
        navigation = new TessaryNavigationController(window.get(), manager, coordinator);
        window->setContentControllers(manager, navigation);
        window->historyController()->clear();
    }

    QModelIndex folder(const char *name) const
    {
        return window->folderModel()->getIndexFromFolderId(ids.value(QLatin1String(name)));
    }
    QModelIndex proxyFolder(const char *name) const { return window->folderProxy()->mapFromSource(folder(name)); }
    QWidget *page() const { return manager->comicsViewsStack->currentWidget(); }
    bool comicActionsEnabled() const { return window->actions()->openComicAction->isEnabled(); }
};

} // namespace

class TestNavigationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void folderPages_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("actionsEnabled");
        QTest::newRow("comics") << "Vol 1" << "comics" << true;
        QTest::newRow("sub-folders only") << "Parents" << "folders grid" << false;
        QTest::newRow("empty") << "Empty" << "empty folder" << false;
    }

    void folderPages()
    {
        QFETCH(QString, folder);
        QFETCH(QString, page);
        QFETCH(bool, actionsEnabled);
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder(qPrintable(folder)));
        QString shown = QStringLiteral("other");
        if (f.page() == f.manager->comicsView && f.manager->comicsView != f.manager->gridView())
            shown = QStringLiteral("comics");
        else if (f.page() == f.manager->gridView())
            shown = f.window->comicModel()->rowCount() ? QStringLiteral("comics") : QStringLiteral("folders grid");
        else if (qobject_cast<EmptyFolderWidget *>(f.page()))
            shown = QStringLiteral("empty folder");
        QCOMPARE(shown, page);
        QCOMPARE(f.comicActionsEnabled(), actionsEnabled);
        QVERIFY(!f.manager->gridView()->isRootFolder());
        QVERIFY(!f.manager->gridView()->rootContinueReadingModel());
    }

    void rootHasContinueReading()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(QModelIndex());
        QVERIFY(f.manager->gridView()->isRootFolder());
        QVERIFY(f.manager->gridView()->rootContinueReadingModel());
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QVERIFY(!f.manager->gridView()->rootContinueReadingModel());
    }

    void emptySmartListShowsNoResults()
    {
        NavigationFixture f;
        const QModelIndex smart = f.window->readingListModel()->indexOf(4, f.ids["smart"]);
        QVERIFY(smart.isValid());
        f.navigation->selectedList(f.window->readingListProxy()->mapFromSource(smart));
        QVERIFY(qobject_cast<NoSearchResultsWidget *>(f.page()));
        QVERIFY(!f.comicActionsEnabled());
    }

    // Going back selects the folder in the tree, adds no entry and loads once.
    void backWithoutSecondLoad()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        TessaryHistoryController *history = f.window->historyController();
        const int entries = history->history().size();
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->backward();
        QCOMPARE(history->history().size(), entries);
        QCOMPARE(f.window->sideBar()->foldersView->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.window->comicModel()->rowCount(), 2);
    }

    // Entries whose folder or list went: the root, or nothing.
    void freedHistoryEntries()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        TessaryLibrarySourceContainer folderEntry = f.window->historyController()->currentSourceContainer();
        QVERIFY(folderEntry.sourceModelIndex.isValid());
        QVERIFY(f.window->folderModel()->deleteFolder(f.folder("Vol 1")));
        QVERIFY(!folderEntry.sourceModelIndex.isValid());
        f.navigation->loadIndexFromHistory(folderEntry);
        QCOMPARE(f.window->comicModel()->rowCount(), 1); // the root's comic

        const QModelIndex smart = f.window->readingListModel()->indexOf(4, f.ids["smart"]);
        TessaryLibrarySourceContainer listEntry { QPersistentModelIndex(smart), TessaryLibrarySourceContainer::List, {} };
        f.window->readingListModel()->deleteItem(smart);
        QVERIFY(!listEntry.sourceModelIndex.isValid());
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->loadIndexFromHistory(listEntry);
        QCOMPARE(resets.size(), 0);
    }

    // The state captured at the beginning comes back, not the one at refresh.
    void refreshProtocol()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->beginCurrentSourceRefresh();
        f.navigation->cancelCurrentSourceRefresh();
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->refreshCurrentSource();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.window->comicModel()->rowCount(), 2);
    }
};

QTEST_MAIN(TestNavigationController)
#include "tst_navigationcontroller.moc"
