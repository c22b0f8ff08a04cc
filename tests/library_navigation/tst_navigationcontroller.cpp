// The navigation controller with its views manager, search coordinator and
// real views, built over a library context the fixture fills (no window),
// over a small fixture library: which page a source shows, the comic actions
// and the content title, the grid's root information and list cards, clicks
// and keys in the folders tree, history without second loads, entries whose
// folder or list has gone, and the refresh protocol.

#include "navigationfixture.h"

#include "comics_views/tessaryhistorycontroller.h"
#include "grid/gridcontentmodel.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestNavigationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // Every case starts in the classic view, whatever the one before chose.
    void cleanup()
    {
        QSettings settings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                   + QStringLiteral("/TessaryLibrary.ini"),
                           QSettings::IniFormat);
        settings.remove(QStringLiteral("libraryConfig/COMICS_VIEW_STATUS"));
    }

    // The parts opened on the root: the continue-reading strip and the
    // library's counts in the grid, the library's name as title.
    void startsAtTheRoot()
    {
        NavigationFixture f;
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.context->comicModel()->rowCount(), 1);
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
        QTest::newRow("comics") << "Vol 1"
                                << "comics" << 2 << true;
        QTest::newRow("sub-folders only") << "Parents"
                                          << "folders grid" << 0 << false;
        QTest::newRow("neither") << "Empty"
                                 << "empty folder" << 0 << false;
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
        QCOMPARE(f.context->comicModel()->rowCount(), rows);
        QCOMPARE(f.comicActionsEnabled(), actionsEnabled);
        QCOMPARE(f.title(), folder);
        QVERIFY(!f.grid()->isRootFolder());
        QVERIFY(!f.grid()->rootContinueReadingModel());
        QVERIFY(!f.grid()->currentLocationInfo().contains(QStringLiteral("comicCount")));
        // The grid holds the folder's sub-folders whatever the page.
        QCOMPARE(f.grid()->gridModel()->isListCardMode(), false);
        QCOMPARE(f.context->historyController()->currentSourceContainer().sourceModelIndex,
                 QPersistentModelIndex(f.folder(qPrintable(folder))));
    }

    void listPages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("actionsEnabled");
        QTest::newRow("reading list with a comic") << int(ReadingListModel::ReadingListType) << "Alpha"
                                                   << "comics" << true;
        QTest::newRow("empty reading list") << int(ReadingListModel::ReadingListType) << "Beta"
                                            << "empty reading list" << false;
        QTest::newRow("empty label") << int(ReadingListModel::LabelType) << "label"
                                     << "empty label" << false;
        QTest::newRow("empty smart list") << int(ReadingListModel::SmartListType) << "smart"
                                          << "no results" << false;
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
            const QModelIndex source = f.context->readingListModel()->index(row, 0);
            const int kind = source.data(ReadingListModel::SpecialListTypeRole).toInt();
            if (kind == ReadingListModel::Recent) {
                // Every comic here was just added.
                f.navigation->selectedList(f.context->readingListProxy()->mapFromSource(source));
                QCOMPARE(f.shown(), QStringLiteral("comics"));
                continue;
            }
            f.navigation->selectedList(f.context->readingListProxy()->mapFromSource(source));
            auto *page = qobject_cast<EmptySpecialListWidget *>(f.page());
            QVERIFY(page);
            QCOMPARE(page->titleLabel->text(),
                     kind == ReadingListModel::Favorites
                             ? QStringLiteral("No favorites")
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
        f.chooseList(f.context->readingListProxy()->mapFromSource(arcs));
        QCOMPARE(f.shown(), QStringLiteral("folders grid"));
        QVERIFY(!f.comicActionsEnabled());
        const GridContentModel *cards = f.grid()->gridModel();
        QVERIFY(cards->isListCardMode());
        QStringList children;
        for (int row = 0; row < f.context->readingListModel()->rowCount(arcs); ++row)
            children << f.context->readingListModel()->index(row, 0, arcs).data().toString();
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
                QCOMPARE(card.coverUrl,
                         QUrl::fromLocalFile(f.library.dataFolder() + QStringLiteral("/covers/")
                                             + FolderLibrary::hashFor(1) + QStringLiteral(".jpg")));
            else
                QVERIFY(card.coverUrl.isEmpty());
        }

        f.context->readingListModel()->rename(f.list(ReadingListModel::ReadingListType, "Beta"),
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
        QCOMPARE(f.listsView->currentIndex(), alpha);
        QVERIFY(f.listsView->isExpanded(alpha.parent()));
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.title(), QStringLiteral("Alpha"));
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->openListCard(ReadingListModel::ReadingListType, 999);
        QCOMPARE(resets.size(), 0);
    }

    // A click on the folder that is already current loads it again; moving
    // with the keys loads each folder reached.
    // Only the grid on show is built: with the classic view shown a folder
    // open leaves the grid's rows alone (no reset, no rows in or out), and
    // the grid holds the open folder once it is shown.
    void hiddenGridNotRebuiltOnFolderOpen()
    {
        NavigationFixture f;
        QCOMPARE(int(f.manager->comicsViewStatus()), int(Tessary::Flow));
        // The folders-only grid first, so that the grid follows the models.
        f.navigation->selectedFolder(f.proxyFolder("Parents"));
        QCOMPARE(f.shown(), QStringLiteral("folders grid"));
        GridContentModel *cards = f.grid()->gridModel();
        QCOMPARE(cards->rowCount(), 1);
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(cards->rowCount(), 0);

        QSignalSpy resets(cards, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        f.context->comicModel()->reload();
        QCOMPARE(resets.size() + inserted.size() + removed.size() + changed.size(), 0);

        f.manager->selectComicsView(Tessary::Grid);
        QTRY_COMPARE(f.page(), static_cast<QWidget *>(f.grid()));
        QCOMPARE(cards->rowCount(), 60);
        QCOMPARE(cards->comicRowCount(), 60);
        QCOMPARE(cards->data(cards->index(0), GridContentModel::FileNameRole).toString(),
                 QStringLiteral("issue 00.cbz"));
    }

    // The grid on show is built once per folder open, though the comic
    // model and the folders change one after the other.
    void shownGridBuiltOncePerOpen_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("rows");
        QTest::newRow("comics") << QStringLiteral("Many") << 60;
        QTest::newRow("only sub-folders") << QStringLiteral("Parents") << 1;
        QTest::newRow("root: comics and folders") << QString() << 5;
    }

    void shownGridBuiltOncePerOpen()
    {
        QFETCH(QString, folder);
        QFETCH(int, rows);
        NavigationFixture f;
        f.manager->selectComicsView(Tessary::Grid);
        QTRY_COMPARE(int(f.manager->comicsViewStatus()), int(Tessary::Grid));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QCOMPARE(f.page(), static_cast<QWidget *>(f.grid()));
        GridContentModel *cards = f.grid()->gridModel();
        QSignalSpy resets(cards, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
        f.navigation->selectedFolder(folder.isEmpty() ? QModelIndex() : f.proxyFolder(qPrintable(folder)));
        QCOMPARE(f.page(), static_cast<QWidget *>(f.grid()));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserted.size() + removed.size(), 0);
        QCOMPARE(cards->rowCount(), rows);
    }

    void clicksAndKeysInTheTree()
    {
        NavigationFixture f;
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        TessaryFoldersView *tree = f.foldersTree();
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
        const QModelIndex many = f.proxyFolder("Many");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(many).center());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(tree->currentIndex(), many);
        QCOMPARE(f.context->comicModel()->rowCount(), 60);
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
        QCOMPARE(f.context->comicModel()->rowCount(), 60);
        QCOMPARE(f.title(), QStringLiteral("Many"));
    }

    // A folder card of the grid selects its folder in the tree and loads it
    // once.
    void folderCardOfTheGrid()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
        emit f.grid()->folderSelected(f.folder("Vol 1"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(f.context->historyController()->history().size(), 3);
        emit f.grid()->folderSelected(QModelIndex());
        QCOMPARE(resets.size(), 1);
    }

    // Back to a folder selects it in the tree, adds no entry and loads it
    // once; choosing the current entry's folder again adds none either.
    void backAndForward()
    {
        NavigationFixture f;
        TessaryHistoryController *history = f.context->historyController();
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        QCOMPARE(history->history().size(), 3);
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
        f.context->actions()->backAction->trigger();
        QCOMPARE(history->history().size(), 3);
        QCOMPARE(history->currentPosition(), 1);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.context->comicModel()->rowCount(), 2);
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QVERIFY(f.context->actions()->forwardAction->isEnabled());

        f.context->actions()->forwardAction->trigger();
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
        const TessaryLibrarySourceContainer folderEntry = f.context->historyController()->currentSourceContainer();
        QVERIFY(folderEntry.sourceModelIndex.isValid());
        f.context->folderModel()->deleteFolder(f.folder("Series"));
        QVERIFY(!folderEntry.sourceModelIndex.isValid());
        f.navigation->loadIndexFromHistory(folderEntry);
        QCOMPARE(f.context->comicModel()->rowCount(), 1); // the root's comic
        QVERIFY(f.grid()->isRootFolder());

        const QModelIndex beta = f.list(ReadingListModel::ReadingListType, "Beta");
        f.navigation->selectedList(f.context->readingListProxy()->mapFromSource(beta));
        const TessaryLibrarySourceContainer listEntry = f.context->historyController()->currentSourceContainer();
        QCOMPARE(listEntry.type, TessaryLibrarySourceContainer::List);
        f.context->readingListModel()->deleteItem(beta);
        QVERIFY(!listEntry.sourceModelIndex.isValid());
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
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
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        LibrarySearchCoordinator *search = f.searchCoordinator.get();
        QSignalSpy results(search, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        QSignalSpy folderResults(f.context->folderProxy(), &QAbstractItemModel::modelReset);
        f.context->headerModel()->setSearchText(QStringLiteral("filename:vol"), false);
        search->search(QStringLiteral("filename:vol"));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(folderResults.size(), 1, 20000);
        QVERIFY(search->searchResultsShown());
        QVERIFY(!f.proxyFolder("Empty").isValid());

        TessaryFoldersView *tree = f.foldersTree();
        const QModelIndex vol1 = f.proxyFolder("Vol 1");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(vol1).center());
        QVERIFY(!search->searchResultsShown());
        QCOMPARE(f.context->headerModel()->searchText(), QString());
        QVERIFY(f.proxyFolder("Empty").isValid());
        QCOMPARE(tree->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(f.context->comicModel()->rowCount(), 2);
        QCOMPARE(f.context->comicModel()->mode(), ComicModel::Folder);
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
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        ComicsView *view = f.manager->comicsView();
        ComicModel *model = f.context->comicModel();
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

    // A reload after the shown folder was renamed in the database keeps it
    // shown and current under the new name.
    void refreshAfterRename()
    {
        NavigationFixture f;
        const quint64 many = f.ids.value(QStringLiteral("Many"));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Many"));
        QCOMPARE(f.title(), QStringLiteral("Many"));
        QVERIFY(f.library.exec(QStringLiteral("UPDATE folder SET name = 'Back issues', path = '/Back issues' "
                                              "WHERE id = %1")
                                       .arg(many)));
        QSignalSpy treeCurrent(f.foldersTree(), &TessaryTreeView::currentIndexChanged);
        f.folders.reload();
        f.navigation->refreshCurrentSource();
        QCOMPARE(treeCurrent.size(), 0);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Many"));
        QCOMPARE(f.title(), QStringLiteral("Back issues"));
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.context->comicModel()->rowCount(), 60);
    }

    // While the trees show other models nothing is refreshed and the
    // pending state is dropped.
    void refreshWithDetachedViews()
    {
        NavigationFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.navigation->beginCurrentSourceRefresh();
        f.foldersTree()->setModel(nullptr);
        QSignalSpy resets(f.context->comicModel(), &QAbstractItemModel::modelReset);
        f.navigation->refreshCurrentSource();
        f.navigation->reselectCurrentSource();
        QCOMPARE(resets.size(), 0);
    }
};

QTEST_MAIN(TestNavigationController)
#include "tst_navigationcontroller.moc"
