// The navigation controller of the real window, with its views manager,
// search coordinator and real views, over a small fixture library: which page
// a source shows, the comic actions and the content title, the grid's root
// information and list cards, clicks and keys in the folders tree, history
// without second loads, entries whose folder or list has gone, and the
// refresh protocol.

#include "library_models/listlibrary.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "headers/headermodel.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "library_comics_views/gldriver.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"
#include "window/librarywindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

const QString libraryName = QStringLiteral("Comics");

// The library, registered as the only one so that the window selects it:
//   root: root 01
//   Empty
//   Many: issue 00 .. issue 59
//   Parents (only sub-folders): Child (child 01)
//   Series: Vol 1 (vol 1 01, vol 1 02)
// Lists: an empty label, an empty smart list "Nothing", and a reading-list
// folder "Arcs" holding the reading lists "Alpha" (vol 1 01) and "Beta"
// (empty) and the folder "More".
struct NavigationFixture
{
    ListLibrary library;
    std::unique_ptr<LibraryWindow> window;
    TessaryContentViewsManager *manager = nullptr;
    TessaryNavigationController *navigation = nullptr;
    QMap<QString, quint64> ids;

    NavigationFixture()
    {
        ids["Series"] = library.addFolder(1, QStringLiteral("Series"));
        ids["Vol 1"] = library.addFolder(ids["Series"], QStringLiteral("Vol 1"));
        ids["Parents"] = library.addFolder(1, QStringLiteral("Parents"));
        ids["Child"] = library.addFolder(ids["Parents"], QStringLiteral("Child"));
        ids["Empty"] = library.addFolder(1, QStringLiteral("Empty"));
        ids["Many"] = library.addFolder(1, QStringLiteral("Many"));
        const quint64 vol1 = library.addComic(ids["Vol 1"], QStringLiteral("vol 1 01.cbz"), 1);
        library.addComic(ids["Vol 1"], QStringLiteral("vol 1 02.cbz"), 2);
        library.addComic(ids["Child"], QStringLiteral("child 01.cbz"), 3);
        library.addComic(1, QStringLiteral("root 01.cbz"), 4);
        for (int n = 0; n < 60; ++n)
            library.addComic(ids["Many"], QStringLiteral("issue %1.cbz").arg(n, 2, 10, QLatin1Char('0')), 100 + n);
        ids["label"] = library.addLabel(QStringLiteral("Later"), Tessary::green);
        ids["smart"] = library.insert(
                QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES ('Nothing', 'filename:zzz', 0)"));
        ids["Arcs"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("Arcs"));
        ids["More"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("More"), ids["Arcs"]);
        ids["Alpha"] = library.addReadingList(QStringLiteral("Alpha"), ids["Arcs"]);
        ids["Beta"] = library.addReadingList(QStringLiteral("Beta"), ids["Arcs"]);
        const QVariant vol1Info = library.scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(vol1));
        library.insert(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) "
                                      "VALUES (?, 0, ?)"),
                       { qint64(ids["Alpha"]), vol1Info });

        TessaryLibraries libraries;
        libraries.load();
        for (const QString &name : libraries.getNames())
            libraries.remove(name);
        libraries.addLibrary(libraryName, library.path());
        libraries.save();

        window = std::make_unique<LibraryWindow>();
        manager = window->contentViewsManager();
        navigation = window->navigationController();
        window->sideBar()->selectedLibrary->setCurrentIndex(0);
        window->historyController()->clear();
        window->loadLibraryModels(library.dataFolder(), false);
        window->resize(1100, 700);
    }

    QModelIndex folder(const char *name) const
    {
        return window->folderModel()->getIndexFromFolderId(ids.value(QLatin1String(name)));
    }
    QModelIndex proxyFolder(const char *name) const { return window->folderProxy()->mapFromSource(folder(name)); }
    QModelIndex list(int type, const char *name) const
    {
        return window->readingListModel()->indexOf(type, ids.value(QLatin1String(name)));
    }
    QModelIndex proxyList(int type, const char *name) const
    {
        return window->readingListProxy()->mapFromSource(list(type, name));
    }
    // As a click in the lists tree does.
    void chooseList(const QModelIndex &proxyIndex)
    {
        window->sideBar()->readingListsView->setCurrentIndex(proxyIndex);
        navigation->selectedList(proxyIndex);
    }
    TessaryFoldersView *foldersTree() const { return window->sideBar()->foldersView; }
    QWidget *page() const { return manager->comicsViewsStack->currentWidget(); }
    GridComicsView *grid() const { return manager->gridView(); }
    bool comicActionsEnabled() const { return window->actions()->selectAllComicsAction->isEnabled(); }
    QString title() const { return window->headerModel()->folderName(); }

    // What the content area shows, by kind.
    QString shown() const
    {
        if (page() == manager->comicsView)
            return QStringLiteral("comics");
        if (page() == grid())
            return QStringLiteral("folders grid");
        if (qobject_cast<EmptyFolderWidget *>(page()))
            return QStringLiteral("empty folder");
        if (qobject_cast<EmptyLabelWidget *>(page()))
            return QStringLiteral("empty label");
        if (qobject_cast<EmptyReadingListWidget *>(page()))
            return QStringLiteral("empty reading list");
        if (qobject_cast<EmptyListFolderWidget *>(page()))
            return QStringLiteral("empty list folder");
        if (qobject_cast<NoSearchResultsWidget *>(page()))
            return QStringLiteral("no results");
        if (qobject_cast<EmptySpecialListWidget *>(page()))
            return QStringLiteral("empty special list");
        return QStringLiteral("other");
    }

    QStringList cardNames() const
    {
        QStringList names;
        const GridContentModel *cards = grid()->gridModel();
        for (int row = 0; row < cards->rowCount(); ++row)
            names << cards->listCardAt(row).name;
        return names;
    }
};

} // namespace

class TestNavigationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        keepGlDriverLoaded();
        installLibraryListForDatabaseAccess();
    }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // The window opened on the root: the continue-reading strip and the
    // library's counts in the grid, the library's name as title.
    void startsAtTheRoot()
    {
        NavigationFixture f;
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.window->comicModel()->rowCount(), 1);
        QVERIFY(f.grid()->isRootFolder());
        QVERIFY(f.grid()->rootContinueReadingModel());
        QCOMPARE(f.grid()->currentLocationInfo().value(QStringLiteral("comicCount")).toInt(), 64);
        QCOMPARE(f.title(), libraryName);
    }

    void folderPages_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("actionsEnabled");
        QTest::newRow("comics") << "Vol 1" << "comics" << 2 << true;
        QTest::newRow("sub-folders only") << "Parents" << "folders grid" << 0 << false;
        QTest::newRow("neither") << "Empty" << "empty folder" << 0 << false;
    }

    // Any folder but the root clears the strip and the library's counts.
    void folderPages()
    {
        QFETCH(QString, folder);
        QFETCH(QString, page);
        QFETCH(int, rows);
        QFETCH(bool, actionsEnabled);
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder(qPrintable(folder)));
        QCOMPARE(f.shown(), page);
        QCOMPARE(f.window->comicModel()->rowCount(), rows);
        QCOMPARE(f.comicActionsEnabled(), actionsEnabled);
        QCOMPARE(f.title(), folder);
        QVERIFY(!f.grid()->isRootFolder());
        QVERIFY(!f.grid()->rootContinueReadingModel());
        QVERIFY(!f.grid()->currentLocationInfo().contains(QStringLiteral("comicCount")));
        // The grid holds the folder's sub-folders whatever the page.
        QCOMPARE(f.grid()->gridModel()->isListCardMode(), false);
        QCOMPARE(f.window->historyController()->currentSourceContainer().sourceModelIndex,
                 QPersistentModelIndex(f.folder(qPrintable(folder))));
    }

    void listPages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("actionsEnabled");
        QTest::newRow("reading list with a comic") << int(ReadingListModel::ReadingListType) << "Alpha" << "comics"
                                                   << true;
        QTest::newRow("empty reading list") << int(ReadingListModel::ReadingListType) << "Beta"
                                            << "empty reading list" << false;
        QTest::newRow("empty label") << int(ReadingListModel::LabelType) << "label" << "empty label" << false;
        QTest::newRow("empty smart list") << int(ReadingListModel::SmartListType) << "smart" << "no results" << false;
        QTest::newRow("empty list folder") << int(ReadingListModel::ReadingListFolderType) << "More"
                                           << "empty list folder" << false;
    }

    void listPages()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(bool, actionsEnabled);
        NavigationFixture f;
        const QModelIndex proxy = f.proxyList(type, qPrintable(name));
        QVERIFY(proxy.isValid());
        f.navigation->selectedList(proxy);
        QCOMPARE(f.shown(), page);
        QCOMPARE(f.comicActionsEnabled(), actionsEnabled);
        QCOMPARE(f.title(), proxy.data().toString());
        QVERIFY(!f.grid()->isRootFolder());
        QVERIFY(!f.foldersTree()->selectionModel()->hasSelection());
    }

    // An empty special list says which one it is; the recent list holds
    // the comics just added.
    void emptySpecialLists()
    {
        NavigationFixture f;
        for (int row = 0; row < 3; ++row) {
            const QModelIndex source = f.window->readingListModel()->index(row, 0);
            const int kind = source.data(ReadingListModel::SpecialListTypeRole).toInt();
            if (kind == ReadingListModel::Recent) {
                // Every comic here was just added.
                f.navigation->selectedList(f.window->readingListProxy()->mapFromSource(source));
                QCOMPARE(f.shown(), QStringLiteral("comics"));
                continue;
            }
            f.navigation->selectedList(f.window->readingListProxy()->mapFromSource(source));
            auto *page = qobject_cast<EmptySpecialListWidget *>(f.page());
            QVERIFY(page);
            QCOMPARE(page->titleLabel->text(),
                     kind == ReadingListModel::Favorites ? QStringLiteral("No favorites")
                                                         : QStringLiteral("You are not reading anything yet, come on!!"));
        }
    }

    // The cards of a list folder in child order: reading lists with the
    // theme's icon and their first comic's cover, the nested folder with
    // neither; a rename inside the shown folder renews them.
    void listFolderCards()
    {
        NavigationFixture f;
        const QModelIndex arcs = f.list(ReadingListModel::ReadingListFolderType, "Arcs");
        f.chooseList(f.window->readingListProxy()->mapFromSource(arcs));
        QCOMPARE(f.shown(), QStringLiteral("folders grid"));
        QVERIFY(!f.comicActionsEnabled());
        const GridContentModel *cards = f.grid()->gridModel();
        QVERIFY(cards->isListCardMode());
        QStringList children;
        for (int row = 0; row < f.window->readingListModel()->rowCount(arcs); ++row)
            children << f.window->readingListModel()->index(row, 0, arcs).data().toString();
        QCOMPARE(f.cardNames(), children);
        const Theme theme = ThemeManager::instance().currentTheme();
        for (int row = 0; row < cards->rowCount(); ++row) {
            const ListCard card = cards->listCardAt(row);
            if (card.name == QLatin1String("More")) {
                QCOMPARE(card.kind, int(ListCard::Folder));
                QVERIFY(card.iconUrl.isEmpty());
                QVERIFY(card.coverUrl.isEmpty());
                continue;
            }
            QCOMPARE(card.kind, int(ListCard::ReadingList));
            QCOMPARE(card.iconUrl, theme.emptyContainer.emptyReadingListImageUrl);
            if (card.name == QLatin1String("Alpha"))
                QCOMPARE(card.coverUrl, QUrl::fromLocalFile(f.library.dataFolder() + QStringLiteral("/covers/")
                                                            + FolderLibrary::hashFor(1) + QStringLiteral(".jpg")));
            else
                QVERIFY(card.coverUrl.isEmpty());
        }

        f.window->readingListModel()->rename(f.list(ReadingListModel::ReadingListType, "Beta"),
                                             QStringLiteral("Zeta"));
        QVERIFY(f.cardNames().contains(QStringLiteral("Zeta")));
        QVERIFY(!f.cardNames().contains(QStringLiteral("Beta")));
    }

    // A list card of the grid opens its list in the lists tree.
    void openingAListCard()
    {
        NavigationFixture f;
        f.navigation->openListCard(ReadingListModel::ReadingListType, f.ids["Alpha"]);
        const QModelIndex alpha = f.proxyList(ReadingListModel::ReadingListType, "Alpha");
        QCOMPARE(f.window->sideBar()->readingListsView->currentIndex(), alpha);
        QVERIFY(f.window->sideBar()->readingListsView->isExpanded(alpha.parent()));
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.title(), QStringLiteral("Alpha"));
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->openListCard(ReadingListModel::ReadingListType, 999);
        QCOMPARE(resets.size(), 0);
    }

    // A click on the folder that is already current loads it again; moving
    // with the keys loads each folder reached.
    void clicksAndKeysInTheTree()
    {
        NavigationFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        TessaryFoldersView *tree = f.foldersTree();
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        const QModelIndex many = f.proxyFolder("Many");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(many).center());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(tree->currentIndex(), many);
        QCOMPARE(f.window->comicModel()->rowCount(), 60);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(many).center());
        QCOMPARE(resets.size(), 2);

        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), f.proxyFolder("Parents"));
        QCOMPARE(f.shown(), QStringLiteral("folders grid"));
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), f.proxyFolder("Series"));
        QTest::keyClick(tree, Qt::Key_Up);
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(tree->currentIndex(), many);
        QCOMPARE(resets.size(), 6);
        QCOMPARE(f.window->comicModel()->rowCount(), 60);
        QCOMPARE(f.title(), QStringLiteral("Many"));
    }

    // A folder card of the grid selects its folder in the tree and loads it
    // once.
    void folderCardOfTheGrid()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        emit f.grid()->folderSelected(f.folder("Vol 1"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(f.window->historyController()->history().size(), 3);
        emit f.grid()->folderSelected(QModelIndex());
        QCOMPARE(resets.size(), 1);
    }

    // Back to a folder selects it in the tree, adds no entry and loads it
    // once; choosing the current entry's folder again adds none either.
    void backAndForward()
    {
        NavigationFixture f;
        TessaryHistoryController *history = f.window->historyController();
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        QCOMPARE(history->history().size(), 3);
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.window->actions()->backAction->trigger();
        QCOMPARE(history->history().size(), 3);
        QCOMPARE(history->currentPosition(), 1);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.window->comicModel()->rowCount(), 2);
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QVERIFY(f.window->actions()->forwardAction->isEnabled());

        f.window->actions()->forwardAction->trigger();
        QCOMPARE(resets.size(), 2);
        QCOMPARE(f.shown(), QStringLiteral("empty folder"));
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Empty"));
        QCOMPARE(history->history().size(), 3);
    }

    // History entries whose folder or list went: the root, or nothing.
    void freedHistoryEntries()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        const TessaryLibrarySourceContainer folderEntry = f.window->historyController()->currentSourceContainer();
        QVERIFY(folderEntry.sourceModelIndex.isValid());
        f.window->folderModel()->deleteFolder(f.folder("Series"));
        QVERIFY(!folderEntry.sourceModelIndex.isValid());
        f.navigation->loadIndexFromHistory(folderEntry);
        QCOMPARE(f.window->comicModel()->rowCount(), 1); // the root's comic
        QVERIFY(f.grid()->isRootFolder());

        const QModelIndex beta = f.list(ReadingListModel::ReadingListType, "Beta");
        f.navigation->selectedList(f.window->readingListProxy()->mapFromSource(beta));
        const TessaryLibrarySourceContainer listEntry = f.window->historyController()->currentSourceContainer();
        QCOMPARE(listEntry.type, TessaryLibrarySourceContainer::List);
        f.window->readingListModel()->deleteItem(beta);
        QVERIFY(!listEntry.sourceModelIndex.isValid());
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        const QWidget *before = f.page();
        f.navigation->loadIndexFromHistory(listEntry);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(f.page(), before);
    }

    // A click in the tree while search results show: search mode is left
    // (field emptied, whole tree), then the folder is current and loaded.
    void clickWhileSearchResultsShow()
    {
        NavigationFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        LibrarySearchCoordinator *search = f.window->searchCoordinator();
        QSignalSpy results(search, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        QSignalSpy folderResults(f.window->folderProxy(), &QAbstractItemModel::modelReset);
        f.window->headerModel()->setSearchText(QStringLiteral("filename:vol"), false);
        search->search(QStringLiteral("filename:vol"));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(folderResults.size(), 1, 20000);
        QVERIFY(search->searchResultsShown());
        QVERIFY(!f.proxyFolder("Empty").isValid());

        TessaryFoldersView *tree = f.foldersTree();
        const QModelIndex vol1 = f.proxyFolder("Vol 1");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(vol1).center());
        QVERIFY(!search->searchResultsShown());
        QCOMPARE(f.window->headerModel()->searchText(), QString());
        QVERIFY(f.proxyFolder("Empty").isValid());
        QCOMPARE(tree->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(f.window->comicModel()->rowCount(), 2);
        QCOMPARE(f.window->comicModel()->mode(), ComicModel::Folder);
        QCOMPARE(f.shown(), QStringLiteral("comics"));
    }

    void refreshProtocol_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("begun") << false;
        QTest::newRow("cancelled") << true;
    }

    // The state captured at the beginning comes back, not the one at the
    // refresh; after a cancel, the one at the refresh.
    void refreshProtocol()
    {
        QFETCH(bool, cancelled);
        NavigationFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        ComicsView *view = f.manager->comicsView;
        ComicModel *model = f.window->comicModel();
        const auto standAt = [&](int row) {
            view->setCurrentIndex(model->index(row, 0));
            view->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            return f.manager->captureCurrentViewState();
        };
        const ContentViewState atBegin = standAt(40);
        f.navigation->beginCurrentSourceRefresh();
        if (cancelled)
            f.navigation->cancelCurrentSourceRefresh();
        const ContentViewState atRefresh = standAt(20);
        QVERIFY(!(atBegin == atRefresh));
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        f.navigation->refreshCurrentSource();
        QCOMPARE(resets.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.manager->captureCurrentViewState(), cancelled ? atRefresh : atBegin);

        // The pending state is used once.
        const ContentViewState now = standAt(10);
        f.navigation->refreshCurrentSource();
        QCoreApplication::processEvents();
        QCOMPARE(f.manager->captureCurrentViewState(), now);
    }

    // While the trees show other models nothing is refreshed and the
    // pending state is dropped.
    void refreshWithDetachedViews()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->beginCurrentSourceRefresh();
        f.foldersTree()->setModel(nullptr);
        QSignalSpy resets(f.window->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->refreshCurrentSource();
        f.navigation->reselectCurrentSource();
        QCOMPARE(resets.size(), 0);
    }
};

QTEST_MAIN(TestNavigationController)
#include "tst_navigationcontroller.moc"
