// The content views manager with the real views, over a library context the
// fixture fills (no window): which view is current from COMICS_VIEW_STATUS,
// the two-step switch, the empty pages and the view selector, and that only
// the current view is wired.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library_comics_views/gldriver.h"

#include "actions/librarywindowactions.h"
#include "comics_views/classiccomicsview.h"
#include "comics_views/comicflowwidget.h"
#include "comics_views/comicsviewcoordinator.h"
#include "comics_views/comicsviewmenus.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "empty_pages/comicsviewtransition.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "gui/themes/thememanager.h"
#include "headers/headermodel.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "support/displaytest.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString statusKey = QStringLiteral("COMICS_VIEW_STATUS");

// Counts what reaches the comic coordinator's slots from a view.
class CoordinatorProbe : public ComicsViewCoordinator
{
    Q_OBJECT
public:
    int opened = 0;
    int covers = 0;
public slots:
    void openCurrentComic() override { ++opened; }
    void openComic(ComicDB, ComicModel::Mode) override { }
    void copyAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>>) override { }
    void moveAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>>) override { }
    void setCustomCover(ComicRowId, QString) override { ++covers; }
};

// Counts the context-menu requests that reach the window's menus.
class MenusProbe : public ComicsViewMenus
{
    Q_OBJECT
public:
    int viewMenus = 0;
    int itemMenus = 0;
public slots:
    void showComicsViewContextMenu(QPoint) override { ++viewMenus; }
    void showComicsItemContextMenu(QPoint) override { ++itemMenus; }
};

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

// The program's settings file, written before the manager reads it.
void storeStatus(const QVariant &status)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    if (status.isValid())
        settings.setValue(statusKey, status);
    else
        settings.remove(statusKey);
}

// The manager as the window builds it, over a context the fixture fills
// with an empty comic model, the actions and the header model, in a host
// widget with the comics tool bar below the stack. The fixture answers the
// context's requests as the window does.
struct ManagerFixture
{
    QSettings settings { settingsFile(), QSettings::IniFormat };
    ComicModel comics;
    FolderModel folders;
    FolderModelProxy folderProxy;
    ReadingListModel lists;
    ReadingListModelProxy listProxy;
    TessaryHistoryController history;
    // The parent of the actions and of every widget; it goes before the
    // models the views show.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    LibraryWindowActions windowActions;
    std::unique_ptr<HeaderModel> header;
    std::unique_ptr<LibraryContext> context;
    QToolBar *toolbar = nullptr;
    TessaryContentViewsManager *manager = nullptr;

    explicit ManagerFixture(const QVariant &status = QVariant())
    {
        storeStatus(status);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        windowActions.createActions(host.get(), &settings);
        windowActions.applyTheme(ThemeManager::instance().currentTheme());
        header = std::make_unique<HeaderModel>(
                windowActions.backAction, windowActions.forwardAction, windowActions.optionsAction,
                windowActions.serverConfigAction, windowActions.helpAboutAction, windowActions.toggleFullScreenAction,
                windowActions.gridViewAction, windowActions.flowViewAction, windowActions.infoViewAction);
        context = std::make_unique<LibraryContext>(
                &settings, &windowActions, &history, header.get(),
                LibraryContext::Models { &comics, &folders, &folderProxy, &lists, &listProxy });
        toolbar = new QToolBar;
        manager = new TessaryContentViewsManager(&settings, context.get(), toolbar, nullptr, host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(manager->comicsViewsStack(), 1);
        layout->addWidget(toolbar);
        manager->comicsView()->setToolBar(toolbar);
        // The window's wiring of the view selector.
        TessaryContentViewsManager *views = manager;
        QObject::connect(windowActions.toggleComicsViewAction, &QAction::triggered, manager,
                         &TessaryContentViewsManager::toggleComicsView);
        QObject::connect(windowActions.gridViewAction, &QAction::triggered, manager,
                         [views] { views->selectComicsView(Tessary::Grid); });
        QObject::connect(windowActions.flowViewAction, &QAction::triggered, manager,
                         [views] { views->selectComicsView(Tessary::Flow); });
        QObject::connect(windowActions.infoViewAction, &QAction::triggered, manager,
                         [views] { views->selectComicsView(Tessary::Info); });
        QObject::connect(context.get(), &LibraryContext::comicActionsDisabledRequested, host.get(),
                         [this](bool disabled) {
                             windowActions.disableComicsActions(disabled);
                             if (!disabled)
                                 manager->updateComicActionsForSelection();
                         });
        host->resize(1000, 640);
    }

    ~ManagerFixture() { host.reset(); }

    QVariant storedStatus() const { return settings.value(statusKey); }
    LibraryWindowActions *actions() { return &windowActions; }
    QWidget *page() const { return manager->comicsViewsStack()->currentWidget(); }
    QWidget *grid() const { return manager->gridView(); }
};

QList<QAction *> selectorActions(LibraryWindowActions *actions)
{
    return { actions->toggleComicsViewAction, actions->gridViewAction, actions->flowViewAction,
             actions->infoViewAction };
}

// Whether every selector action is in that state.
bool selectorIs(LibraryWindowActions *actions, bool enabled)
{
    for (QAction *action : selectorActions(actions))
        if (action->isEnabled() != enabled)
            return false;
    return true;
}

// The names of the view's wired connections that exist; each is taken down
// by the check.
QStringList takeWiring(ComicsView *view, ManagerFixture &f)
{
    QStringList found;
    if (QObject::disconnect(view, &ComicsView::comicRated, &f.comics, &ComicModel::updateRating))
        found << QStringLiteral("rating");
    if (QObject::disconnect(view, &ComicsView::comicSelectionChanged, f.manager,
                            &TessaryContentViewsManager::updateComicActionsForCurrentView))
        found << QStringLiteral("selection");
    if (QObject::disconnect(f.actions()->showHideMarksAction, &QAction::toggled, view, &ComicsView::setShowMarks))
        found << QStringLiteral("marks");
    if (QObject::disconnect(f.actions()->selectAllComicsAction, &QAction::triggered, view, &ComicsView::selectAll))
        found << QStringLiteral("select all");
    return found;
}

const QStringList allWiring { "rating", "selection", "marks", "select all" };

// The class of each status's view.
const QList<QByteArray> viewClasses { "ClassicComicsView", "GridComicsView", "InfoComicsView" };

// The toggle shows the view it leads to.
QIcon nextViewIcon(int status)
{
    const Theme theme = ThemeManager::instance().currentTheme();
    const QIcon icons[] = { theme.mainToolbar.gridIcon, theme.mainToolbar.infoIcon, theme.mainToolbar.flowIcon };
    return icons[status];
}

} // namespace

class TestContentViewsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        keepGlDriverLoaded();
    }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void startingView_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("status");
        QTest::newRow("no key") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("7") << QVariant(7) << 1;
        QTest::newRow("-1") << QVariant(-1) << 1;
    }

    // The view of the stored status is current and wired, with its selector
    // action checked and the toggle showing the next view; the grid exists
    // whatever is current; the key is written only by a switch.
    void startingView()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, status);
        ManagerFixture f(stored);
        QCOMPARE(int(f.manager->comicsViewStatus()), status);
        QCOMPARE(f.manager->comicsView()->metaObject()->className(), viewClasses.at(status));
        QVERIFY(f.manager->gridView());
        QVERIFY(f.manager->comicsViewsStack()->indexOf(f.manager->gridView()) >= 0);
        QCOMPARE(f.page(), f.manager->comicsView());
        QCOMPARE(f.actions()->flowViewAction->isChecked(), status == 0);
        QCOMPARE(f.actions()->gridViewAction->isChecked(), status == 1);
        QCOMPARE(f.actions()->infoViewAction->isChecked(), status == 2);
        QCOMPARE(f.storedStatus(), stored);
        QCOMPARE(f.actions()->toggleComicsViewAction->icon().cacheKey(), nextViewIcon(status).cacheKey());
        // The comics tool bar was given to the current view.
        QVERIFY(f.manager->comicsView()->isAncestorOf(f.toolbar));
        QCOMPARE(takeWiring(f.manager->comicsView(), f), allWiring);
        if (status != 1)
            QCOMPARE(takeWiring(f.manager->gridView(), f), QStringList());
    }

    void selectingTheCurrentViewDoesNothing()
    {
        ManagerFixture f;
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        f.manager->showComicsView();
        f.manager->selectComicsView(Tessary::Flow);
        QTest::qWait(20);
        QCOMPARE(f.page(), f.manager->comicsView());
        QTest::qWait(150);
        QCOMPARE(f.page(), f.manager->comicsView());
        QVERIFY(!f.storedStatus().isValid());
    }

    // Over a shown view: the blank page at once, the switch 100 ms later,
    // each step stored; around the cycle the classic view comes back as the
    // same object, holding the comics tool bar with its entries again.
    void togglingAroundTheCycle()
    {
        ManagerFixture f;
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        ComicsView *classic = f.manager->comicsView();
        f.manager->showComicsView();
        QToolBar *toolbar = f.toolbar;
        // The view's own actions: the tool bar holds nothing else.
        const auto viewActions = [&] { return toolbar->actions(); };
        const QList<QAction *> classicActions = viewActions();
        // The separator and the hide-flow action.
        QCOMPARE(classicActions.size(), 2);

        const QList<int> cycle { 1, 2, 0 };
        for (int status : cycle) {
            f.manager->toggleComicsView();
            QVERIFY(!qobject_cast<ComicsViewTransition *>(f.page()));
            QTRY_VERIFY(qobject_cast<ComicsViewTransition *>(f.page()));
            QTRY_COMPARE(int(f.manager->comicsViewStatus()), status);
            QCOMPARE(f.page(), f.manager->comicsView());
            QCOMPARE(f.storedStatus().toInt(), status);
            QCOMPARE(f.manager->comicsView()->metaObject()->className(), viewClasses.at(status));
            QCOMPARE(f.actions()->toggleComicsViewAction->icon().cacheKey(), nextViewIcon(status).cacheKey());
            QVERIFY(f.manager->comicsView()->isAncestorOf(toolbar));
        }
        QCOMPARE(f.manager->comicsView(), classic);
        QVERIFY(f.actions()->flowViewAction->isChecked());
        QCOMPARE(viewActions(), classicActions);
        QCOMPARE(f.manager->comicsViewsStack()->indexOf(f.manager->gridView()), -1);
        QCOMPARE(takeWiring(f.manager->gridView(), f), QStringList());
        QCOMPARE(takeWiring(f.manager->comicsViewFor(Tessary::Info), f), QStringList());
        QCOMPARE(takeWiring(classic, f), allWiring);
    }

    // The window's selector actions choose each view; the toggle action
    // steps along the cycle.
    void selectorActionsSwitch()
    {
        ManagerFixture f;
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        const QList<std::pair<QAction *, int>> steps { { f.actions()->infoViewAction, 2 },
                                                       { f.actions()->gridViewAction, 1 },
                                                       { f.actions()->flowViewAction, 0 },
                                                       { f.actions()->toggleComicsViewAction, 1 } };
        for (const auto &[action, status] : steps) {
            action->trigger();
            QTRY_COMPARE(int(f.manager->comicsViewStatus()), status);
            QCOMPARE(f.manager->comicsView()->metaObject()->className(), viewClasses.at(status));
            QTRY_COMPARE(f.page(), f.manager->comicsView());
        }
    }

    // An empty page shows: the switch is immediate and the page stays until
    // the comics view is shown, which is then the new one.
    void togglingOverAnEmptyPage()
    {
        ManagerFixture f;
        QVERIFY(DisplayTest::showAndWait(f.host.get()));
        f.manager->showEmptyReadingList();
        QWidget *empty = f.page();
        f.manager->toggleComicsView();
        QCOMPARE(int(f.manager->comicsViewStatus()), 1);
        QCOMPARE(f.storedStatus().toInt(), 1);
        QCOMPARE(f.page(), empty);
        QTest::qWait(150);
        QCOMPARE(f.page(), empty);
        f.manager->showComicsView();
        QCOMPARE(f.page(), f.grid());
    }

    void emptyPagesAndTheSelector_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder") << 0 << false << "This folder doesn't contain comics yet";
        QTest::newRow("list folder") << 1 << true << "This folder is empty";
        QTest::newRow("reading list") << 2 << true << "This reading list does not contain any comics yet";
        QTest::newRow("no results") << 3 << true << "No results";
        QTest::newRow("label") << 4 << true << "This label doesn't contain comics yet";
        QTest::newRow("favorites") << 5 << true << "No favorites";
        QTest::newRow("reading") << 6 << true << "You are not reading anything yet, come on!!";
        QTest::newRow("recent") << 7 << true << "There are no recent comics!";
    }

    // Each page with its text and picture; only the empty folder turns the
    // four selector actions off.
    void emptyPagesAndTheSelector()
    {
        QFETCH(int, which);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        ManagerFixture f;
        f.manager->setViewSelectorEnabled(!enabled);
        switch (which) {
        case 0:
            f.manager->showEmptyFolder();
            break;
        case 1:
            f.manager->showEmptyListFolder();
            break;
        case 2:
            f.manager->showEmptyReadingList();
            break;
        case 3:
            f.manager->showNoSearchResults();
            break;
        case 4:
            f.manager->showEmptyLabel(Tessary::blue);
            break;
        case 5:
            f.manager->showEmptySpecialList(ReadingListModel::Favorites);
            break;
        case 6:
            f.manager->showEmptySpecialList(ReadingListModel::Reading);
            break;
        case 7:
            f.manager->showEmptySpecialList(ReadingListModel::Recent);
            break;
        }
        auto *page = qobject_cast<EmptyContainerInfo *>(f.page());
        QVERIFY(page);
        QCOMPARE(page->titleLabel->text(), text);
        QVERIFY(!page->iconLabel->pixmap().isNull());
        QVERIFY(selectorIs(f.actions(), enabled));
        f.manager->showComicsView();
        QVERIFY(selectorIs(f.actions(), true));
    }

    // The folders-only grid is wired while it shows; after it the classic
    // view is shown again and the grid's signals reach nothing.
    void foldersOnlyGridIsUnwired_data()
    {
        QTest::addColumn<bool>("emptyPageAfter");
        QTest::newRow("then the comics view") << false;
        QTest::newRow("then an empty page") << true;
    }

    void foldersOnlyGridIsUnwired()
    {
        QFETCH(bool, emptyPageAfter);
        ManagerFixture f;
        CoordinatorProbe coordinator;
        f.manager->setComicManagementCoordinator(&coordinator);
        GridComicsView *grid = f.manager->gridView();
        f.manager->showFoldersOnlyGrid();
        QCOMPARE(f.page(), f.grid());
        QVERIFY(selectorIs(f.actions(), false));
        QVERIFY(grid->isAncestorOf(f.toolbar));
        emit grid->selected(0);
        QCOMPARE(coordinator.opened, 1);

        if (emptyPageAfter)
            f.manager->showEmptyLabel(Tessary::red);
        else
            f.manager->showComicsView();
        emit grid->selected(0);
        emit grid->customComicCoverRequested(ComicRowId(), QStringLiteral("/tmp/cover.png"));
        QCOMPARE(coordinator.opened, 1);
        QCOMPARE(coordinator.covers, 0);
        QCOMPARE(takeWiring(grid, f), QStringList());
        emit f.manager->comicsView()->selected(0);
        QCOMPARE(coordinator.opened, 2);
        if (!emptyPageAfter)
            QVERIFY(f.manager->comicsView()->isAncestorOf(f.toolbar));
    }

    // The same coordinator twice makes one connection; another one takes
    // over; null drops it. The next view is wired to the one set.
    void coordinatorConnections()
    {
        ManagerFixture f;
        CoordinatorProbe first;
        CoordinatorProbe second;
        f.manager->setComicManagementCoordinator(&first);
        f.manager->setComicManagementCoordinator(&first);
        emit f.manager->comicsView()->selected(0);
        QCOMPARE(first.opened, 1);
        f.manager->setComicManagementCoordinator(&second);
        emit f.manager->comicsView()->selected(0);
        QCOMPARE(first.opened, 1);
        QCOMPARE(second.opened, 1);

        f.manager->showEmptyFolder(); // the switch runs at once
        ComicsView *classic = f.manager->comicsView();
        f.manager->toggleComicsView();
        emit classic->selected(0);
        QCOMPARE(second.opened, 1);
        emit f.manager->comicsView()->selected(0);
        QCOMPARE(second.opened, 2);

        f.manager->setComicManagementCoordinator(nullptr);
        emit f.manager->comicsView()->selected(0);
        QCOMPARE(second.opened, 2);
    }

    // The menus follow the same rule: one connection per signal, rewired by
    // a switch, dropped for null.
    void menuConnections()
    {
        ManagerFixture f;
        MenusProbe menus;
        f.manager->setLibraryWindowMenus(&menus);
        f.manager->setLibraryWindowMenus(&menus);
        ComicsView *first = f.manager->comicsView();
        emit first->customContextMenuViewRequested(QPoint(1, 1));
        emit first->customContextMenuItemRequested(QPoint(1, 1));
        QCOMPARE(menus.viewMenus, 1);
        QCOMPARE(menus.itemMenus, 1);

        f.manager->showEmptyFolder();
        f.manager->toggleComicsView();
        emit first->customContextMenuViewRequested(QPoint(1, 1));
        emit f.manager->comicsView()->customContextMenuItemRequested(QPoint(1, 1));
        QCOMPARE(menus.viewMenus, 1);
        QCOMPARE(menus.itemMenus, 2);

        f.manager->setLibraryWindowMenus(nullptr);
        emit f.manager->comicsView()->customContextMenuItemRequested(QPoint(1, 1));
        QCOMPARE(menus.itemMenus, 2);
    }

    // A search text in the header: the view switched to starts filtered
    // (the classic view shows its search page in place of the cover flow),
    // without one it does not.
    void filterModeCarriedOver_data()
    {
        QTest::addColumn<QString>("searchText");
        QTest::newRow("searching") << "spider";
        QTest::newRow("not searching") << "";
    }

    void filterModeCarriedOver()
    {
        QFETCH(QString, searchText);
        ManagerFixture f(1);
        f.header.get()->setSearchText(searchText, false);
        f.manager->showEmptyFolder();
        f.manager->selectComicsView(Tessary::Flow);
        auto *classic = qobject_cast<ClassicComicsView *>(f.manager->comicsView());
        QVERIFY(classic);
        auto *flowStack = classic->findChild<QStackedWidget *>();
        QVERIFY(flowStack);
        QCOMPARE(flowStack->currentWidget() != classic->findChild<ComicFlowWidget *>(), !searchText.isEmpty());
    }

    // A search begun in the classic view and cleared in another: back in
    // the classic view, the flow is shown again where the user left the
    // splitter.
    void splitterBackAfterSearchClearedElsewhere()
    {
        ManagerFixture f(0);
        auto *classic = qobject_cast<ClassicComicsView *>(f.manager->comicsView());
        QVERIFY(classic);
        auto *splitter = classic->findChild<QSplitter *>();
        auto *flowStack = classic->findChild<QStackedWidget *>();
        QVERIFY(splitter && flowStack);
        classic->resize(900, 700);
        splitter->setSizes({ 300, 400 });
        const QList<int> placed = splitter->sizes();

        f.header.get()->setSearchText(QStringLiteral("spider"), false);
        classic->setFilterMode(true);
        QVERIFY(splitter->sizes() != placed);
        f.manager->selectComicsView(Tessary::Grid);
        QTRY_COMPARE(int(f.manager->comicsViewStatus()), int(Tessary::Grid));
        // The search ends while the grid is shown.
        f.header.get()->setSearchText(QString(), false);
        f.manager->comicsView()->setFilterMode(false);
        f.manager->selectComicsView(Tessary::Flow);
        QTRY_COMPARE(f.manager->comicsView(), static_cast<ComicsView *>(classic));
        QCOMPARE(flowStack->currentWidget(), static_cast<QWidget *>(classic->findChild<ComicFlowWidget *>()));
        QCOMPARE(splitter->sizes(), placed);
        // Cleared twice: still where it was.
        classic->setFilterMode(false);
        QCOMPARE(splitter->sizes(), placed);
    }
};

QTEST_MAIN(TestContentViewsManager)
#include "tst_contentviewsmanager.moc"
