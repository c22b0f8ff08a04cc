/*
 * Builds the parts of a library window on real models and widgets, so that a test can drive
 * navigation directly and read back what the content area shows. The base class first writes and
 * registers the library. The constructor then makes the actions, header, context, views, search
 * coordinator and controller in that order, each from pointers to those before it, and connects
 * their signals before the first load. A folder or list choice goes through the controller to the
 * manager's page stack, and the helpers at the end turn the names of folders and lists into model
 * or proxy indexes and report the page, title and action state.
 */
#pragma once

// The navigation controller's parts over the fixture library, built the way
// the window builds them but without it: the models and proxies, the history,
// the header model and the actions in a library context the fixture fills,
// the two side-bar trees, the views manager with its real views and the
// search coordinator. The fixture answers the context's requests as the
// window does.

#include "navigationlibrary.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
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

#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

struct NavigationFixture : NavigationLibrary
{
    // The test program's cleanup opens this same ini file and removes
    // libraryConfig/COMICS_VIEW_STATUS, so the path and the group begun in the constructor must
    // stay in step with it.
    QSettings settings { QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 + QStringLiteral("/TessaryLibrary.ini"),
                         QSettings::IniFormat };
    // The models and proxies are plain members declared before everything that points to them, so
    // they are destroyed after it.
    ComicModel comics;
    FolderModel folders;
    FolderModelProxy folderProxy;
    ReadingListModel lists;
    ReadingListModelProxy listProxy;
    TessaryHistoryController history;
    // The parent of the actions and of every widget; it goes before the
    // models the views show.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    LibraryWindowActions actions;
    std::unique_ptr<HeaderModel> header;
    std::unique_ptr<LibraryContext> context;
    // These three are plain pointers with no delete here: they belong to host's tree of children
    // and dangle once host is reset.
    TessaryFoldersView *foldersView = nullptr;
    TessaryReadingListsView *listsView = nullptr;
    TessaryContentViewsManager *manager = nullptr;
    // The search stops before the views and models it reaches.
    std::unique_ptr<LibrarySearchCoordinator> searchCoordinator;
    std::unique_ptr<TessaryNavigationController> navigation;

    NavigationFixture()
    {
        settings.beginGroup(QStringLiteral("libraryConfig"));
        // The header model below is given the action pointers themselves, so the actions have to
        // be created before it.
        actions.createActions(host.get(), &settings);
        actions.applyTheme(ThemeManager::instance().currentTheme());
        header = std::make_unique<HeaderModel>(actions.backAction, actions.forwardAction, actions.optionsAction,
                                               actions.serverConfigAction, actions.helpAboutAction,
                                               actions.toggleFullScreenAction, actions.gridViewAction,
                                               actions.flowViewAction, actions.infoViewAction);
        context = std::make_unique<LibraryContext>(
                &settings, &actions, &history, header.get(),
                LibraryContext::Models { &comics, &folders, &folderProxy, &lists, &listProxy });
        // Reads back the list that the NavigationLibrary constructor has just saved; base classes
        // are built first, so the library is already registered under libraryName.
        TessaryLibraries registered;
        registered.load();
        LibraryContext::Library current;
        current.name = libraryName;
        current.uuid = registered.getUuid(libraryName);
        current.path = registered.getPath(libraryName);
        // Must come before the first folder is selected, because the title of the root is taken
        // from the context's library name.
        context->setCurrentLibrary(current);

        // Widgets are made here without a parent; adding them to a layout installed on another
        // widget reparents them, so they all end up under host and are deleted with it.
        auto *sideBar = new QWidget;
        auto *sideLayout = new QVBoxLayout(sideBar);
        foldersView = new TessaryFoldersView;
        listsView = new TessaryReadingListsView;
        sideLayout->addWidget(foldersView);
        sideLayout->addWidget(listsView);
        auto *toolbar = new QToolBar;
        manager = new TessaryContentViewsManager(&settings, context.get(), toolbar, sideBar, host.get());
        auto *content = new QWidget;
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->addWidget(manager->comicsViewsStack());
        contentLayout->addWidget(toolbar);
        auto *layout = new QHBoxLayout(host.get());
        layout->addWidget(sideBar);
        layout->addWidget(content, 1);
        manager->comicsView()->setToolBar(toolbar);

        // The callback empties the header's search field when the coordinator asks for it, which
        // is how a click in the tree during a search leaves no text behind.
        searchCoordinator
                = std::make_unique<LibrarySearchCoordinator>(&folders, &folderProxy, &comics, foldersView, manager,
                                                             [this] { header->setSearchText(QString(), false); });
        navigation = std::make_unique<TessaryNavigationController>(context.get(), manager, searchCoordinator.get(),
                                                                   foldersView, listsView);
        QObject::connect(searchCoordinator.get(), &LibrarySearchCoordinator::previousNavigationStateRequested,
                         navigation.get(), &TessaryNavigationController::loadPreviousStatus);
        QObject::connect(actions.backAction, &QAction::triggered, navigation.get(),
                         &TessaryNavigationController::backward);
        QObject::connect(actions.forwardAction, &QAction::triggered, navigation.get(),
                         &TessaryNavigationController::forward);
        // The history decides whether back and forward can be used: a QAction that has been
        // disabled ignores trigger() as well as clicks.
        QObject::connect(&history, &TessaryHistoryController::enabledBackward, actions.backAction,
                         &QAction::setEnabled);
        QObject::connect(&history, &TessaryHistoryController::enabledForward, actions.forwardAction,
                         &QAction::setEnabled);

        // The window's answers to the parts' requests.
        QObject::connect(context.get(), &LibraryContext::comicActionsDisabledRequested, host.get(),
                         [this](bool disabled) {
                             // The order matters: the switch for the whole group comes first, then
                             // the manager adjusts the actions to the selection. Reversed, the
                             // group switch would have the last word.
                             actions.disableComicsActions(disabled);
                             if (!disabled)
                                 manager->updateComicActionsForSelection();
                         });
        QObject::connect(context.get(), &LibraryContext::toolbarTitleRequested, host.get(),
                         [this](const QModelIndex &index) {
                             // An invalid index stands for the root, which has no name of its own
                             // in the model: "Vol 1" gives the title "Vol 1", the root gives
                             // "Comics".
                             header->setFolderName(index.isValid() ? index.data().toString() : context->libraryName());
                         });
        QObject::connect(context.get(), &LibraryContext::rootIndexRequested, host.get(),
                         [this] { navigation->selectedFolder(QModelIndex()); });

        // As the window opens a library: the trees on the models, the root shown.
        folders.setupModelData(library.dataFolder());
        // The trees must show these proxies before anything is selected, since the controller
        // refreshes nothing while a tree shows another model.
        folderProxy.setSourceModel(&folders);
        foldersView->setModel(&folderProxy);
        lists.setupReadingListsData(library.dataFolder());
        listProxy.setSourceModel(&lists);
        listsView->setModel(&listProxy);
        navigation->selectedFolder(QModelIndex());
        // Drops what the opening selection recorded, leaving the root as the starting entry. Tests
        // count from there: opening Vol 1 and then Empty makes 3 entries, and going back lands on
        // position 1.
        history.clear();
        host->resize(1100, 700);
    }

    // The explicit order is needed because context and header are declared after host and would
    // otherwise be destroyed before it, while the manager under host was built with a pointer to
    // the context.
    ~NavigationFixture()
    {
        // The views go before the models they show.
        navigation.reset();
        searchCoordinator.reset();
        host.reset();
    }

    // Looks up by the id stored at creation, not by the current name, so "Many" still finds its
    // folder after a rename in the database. An unknown name yields id 0.
    QModelIndex folder(const char *name) const { return folders.getIndexFromFolderId(ids.value(QLatin1String(name))); }
    // The controller takes proxy indexes, while history entries hold source ones. The result is
    // invalid when a search filters the folder out, as "Empty" is under filename:vol.
    QModelIndex proxyFolder(const char *name) const { return folderProxy.mapFromSource(folder(name)); }
    // The names are the keys of ids, which for the label and the smart list are "label" and
    // "smart", not the titles shown. The type is needed as well because ids from different tables
    // can coincide.
    QModelIndex list(int type, const char *name) const { return lists.indexOf(type, ids.value(QLatin1String(name))); }
    QModelIndex proxyList(int type, const char *name) const { return listProxy.mapFromSource(list(type, name)); }
    // As a click in the lists tree does.
    void chooseList(const QModelIndex &proxyIndex)
    {
        listsView->setCurrentIndex(proxyIndex);
        navigation->selectedList(proxyIndex);
    }
    TessaryFoldersView *foldersTree() const { return foldersView; }
    TessaryReadingListsView *listsTree() const { return listsView; }
    QWidget *page() const { return manager->comicsViewsStack()->currentWidget(); }
    GridComicsView *grid() const { return manager->gridView(); }
    // One action stands for the whole group that disableComicsActions switches.
    bool comicActionsEnabled() const { return actions.selectAllComicsAction->isEnabled(); }
    QString title() const { return header->folderName(); }

    // What the content area shows, by kind.
    QString shown() const
    {
        // The comics view is compared first, so if it and the grid are the same widget the answer
        // is "comics". Tests that choose the grid view therefore compare page() with grid()
        // instead.
        if (page() == manager->comicsView())
            return QStringLiteral("comics");
        if (page() == grid())
            return QStringLiteral("folders grid");
        // The empty pages are told apart by type. qobject_cast also accepts subclasses, so a page
        // class derived from another has to be tested before its base.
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

    // Reads the rows as list cards, so it is meant for a grid showing a list folder: "Arcs" gives
    // Alpha, Beta and More in the model's child order. Nothing is cached, so a call after a rename
    // sees the new name.
    QStringList cardNames() const
    {
        QStringList names;
        const GridContentModel *cards = grid()->gridModel();
        for (int row = 0; row < cards->rowCount(); ++row)
            names << cards->listCardAt(row).name;
        return names;
    }
};
