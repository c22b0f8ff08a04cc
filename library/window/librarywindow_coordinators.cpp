// The coordinators that do the library work, created in a fixed order with
// the callbacks that read the window's current selection, and wired to the
// window's pages and slots right after each is made.

#include "window/librarywindow.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "comic_vine/comicvinedialog.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "comics_views/tessarylibrarysourcecontainer.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "folder_management/foldermanagementcoordinator.h"
#include "grid/gridcomicsview.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "library_management/librarydatabasemaintenancecoordinator.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "operation_pages/importwidget.h"
#include "operation_pages/nolibrarieswidget.h"
#include "options/recentvisibilitycoordinator.h"
#include "organize_files/organizefilescoordinator.h"
#include "properties_dialog/propertiesdialog.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "search_coordinator/librarysearchcoordinator.h"

#include <QItemSelectionModel>
#include <QSettings>

// The order matters because each connect helper uses objects made before it: the library
// coordinator's wiring needs the comic and maintenance coordinators. The navigation and history
// controllers, the search coordinator, the content views, the models, the dialogs and the pages
// must exist before this is called.
void LibraryWindow::setupCoordinators()
{
    m_recentVisibilityCoordinator
            = std::make_unique<RecentVisibilityCoordinator>(m_settings, m_folderModel, m_comicModel);
    // Both settings are applied once at start. Later changes of the options repeat only the time
    // range, through reloadOptions().
    m_recentVisibilityCoordinator->updateVisibility();
    m_recentVisibilityCoordinator->updateTimeRange();

    // The callbacks copy this pointer and ask the context each time they are called, so a
    // coordinator sees the present library and selection, not those at start-up. The context
    // therefore has to outlive the coordinators.
    LibraryContext *context = m_context;
    const auto selectedComics = [context] { return context->selectedComics(); };
    const auto currentFolder = [context] { return context->currentFolder(); };
    const auto libraryPath = [context] { return context->libraryPath(); };
    const auto libraryName = [context] { return context->libraryName(); };

    // The organizer gets its own folder callback, currentFolderUnlessSearching(), where the comic,
    // folder and library coordinators are given currentFolder().
    m_organizeFilesCoordinator = new OrganizeFilesCoordinator(
            m_settings, this, m_comicModel, m_folderModel, selectedComics,
            [context] { return context->currentFolderUnlessSearching(); },
            [context] {
                // The organizer reads its comics by library number, -1 for none.
                const int id = context->hasLibraryId() ? int(context->libraryId()) : -1;
                // Number and path are read in the same call, so they belong to the same library.
                // With library 7 open the number is 7; with no library id it is -1, and
                // libraryId() is not asked.
                return OrganizeFilesCoordinator::LibraryContext { id, context->libraryPath() };
            });
    connect(m_organizeFilesCoordinator, &OrganizeFilesCoordinator::libraryContentChanged, this,
            &LibraryWindow::reloadCurrentLibrary);

    m_comicCoordinator = new ComicManagementCoordinator(
            this, m_settings, m_comicModel, m_folderModel, m_folderProxy, m_propertiesDialog, m_comicVineDialog,
            selectedComics, [context] { return context->currentList(); }, currentFolder,
            [context] { return context->comicsViewCurrentIndex(); }, [context] { return context->libraryWritable(); },
            [context] { return context->libraryId(); }, libraryPath);
    // The parent makes the window delete the coordinator along with its other children.
    m_comicCoordinator->setParent(this);
    // The views manager can be given the coordinator only now, since it was built before the
    // coordinator existed.
    m_contentViewsManager->setComicManagementCoordinator(m_comicCoordinator);
    connectComicCoordinator();

    m_readingListCoordinator = new ReadingListManagementCoordinator(
            this, m_readingListModel, m_comicModel, [context] { return context->firstSelectedList(); }, libraryPath,
            m_settings);
    m_readingListCoordinator->setParent(this);
    connectReadingListCoordinator();

    // The folder coordinator takes two folder callbacks: the one selected in the tree and the
    // context's current folder. They are separate questions to the context, so keep their order
    // when changing this call.
    m_folderCoordinator = new FolderManagementCoordinator(
            m_folderModel, this, [context] { return context->treeCurrentFolder(); }, currentFolder, libraryPath, this);
    connectFolderCoordinator();

    m_maintenanceCoordinator = new LibraryDatabaseMaintenanceCoordinator(m_libraries, this, libraryName);
    m_maintenanceCoordinator->setParent(this);
    // Repair has its own coordinator but is wired together with maintenance, because a repair that
    // meets a damaged database hands it over to the maintenance coordinator.
    m_repairCoordinator = new LibraryRepairCoordinator(m_settings, m_libraries, this, libraryName);
    m_repairCoordinator->setParent(this);
    connectMaintenanceCoordinators();

    // Made after the comic and maintenance coordinators, whose signals connectLibraryCoordinator()
    // connects to it.
    m_libraryCoordinator = new LibraryManagementCoordinator(
            m_settings, m_libraries, this, m_createLibraryDialog, m_addLibraryDialog, m_exportLibraryDialog,
            m_importLibraryDialog, libraryName, currentFolder, tr("Library info"));
    m_libraryCoordinator->setParent(this);
    connectLibraryCoordinator();

    m_librariesUpdateCoordinator = new LibrariesUpdateCoordinator(
            m_settings, m_libraries,
            [this] {
                // A scheduled update would change the comics a dialog is editing.
                return !m_propertiesDialog->isVisible() && !m_comicVineDialog->isVisible();
            },
            this);
    // Connected before the schedule and the start-up update begin, so that the first updateStarted
    // already reaches the busy indicator and the action groups.
    connectUpdateCoordinator();
    m_librariesUpdateCoordinator->startSchedule();
    // A missing key reads as false, so without the setting no update runs at start-up.
    if (m_settings->value(QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP"), false).toBool())
        m_librariesUpdateCoordinator->updateLibraries();
    // The title bar that shows the busy indicator during an update also offers its cancellation.
    connect(m_sideBar->librariesTitle(), &TessaryTitledToolBar::cancelOperationRequested, m_librariesUpdateCoordinator,
            &LibrariesUpdateCoordinator::cancel);
}

// Connects the comic coordinator to the views and to navigation. Its importRequested signal is
// left to connectLibraryCoordinator(), because the library coordinator does not exist yet.
void LibraryWindow::connectComicCoordinator()
{
    ComicManagementCoordinator *comics = m_comicCoordinator;
    connect(comics, &ComicManagementCoordinator::currentComicViewUpdateRequested, m_contentViewsManager,
            &TessaryContentViewsManager::updateCurrentComicView);
    // A refresh asked for by the comic coordinator is announced to the navigation controller
    // first, then carried out or called off by the next two connections. Folder renames and list
    // changes go to refreshCurrentSource directly.
    connect(comics, &ComicManagementCoordinator::currentSourceRefreshStarted, m_navigationController,
            &TessaryNavigationController::beginCurrentSourceRefresh);
    connect(comics, &ComicManagementCoordinator::currentSourceRefreshAccepted, m_navigationController,
            &TessaryNavigationController::refreshCurrentSource);
    connect(comics, &ComicManagementCoordinator::currentSourceRefreshCancelled, m_navigationController,
            &TessaryNavigationController::cancelCurrentSourceRefresh);
    // The folder is loaded again before the row is looked up, because an index taken earlier would
    // not survive the reload. The row id does, so it is used to find the first renumbered comic
    // and bring it back into view.
    connect(comics, &ComicManagementCoordinator::comicNumbersAssigned, this, [this](ComicRowId firstRow) {
        m_navigationController->loadFolderContent(m_context->treeCurrentFolder());
        const QModelIndex first = m_comicModel->indexForRowId(firstRow);
        // The comic may not be in the reloaded content; the view is then left where it is.
        if (first.isValid()) {
            ComicsView *view = m_contentViewsManager->comicsView();
            view->scrollTo(first, QAbstractItemView::PositionAtCenter);
            view->setCurrentIndex(first);
        }
    });
    // Deleting comics can leave the folder empty, which calls for another look at what the page
    // should show.
    connect(comics, &ComicManagementCoordinator::comicDeletionFinished, this, &LibraryWindow::checkEmptyFolder);
    connect(comics, &ComicManagementCoordinator::rootContinueReadingReloadRequested, m_navigationController,
            &TessaryNavigationController::reloadRootContinueReading);
}

// The list actions are connected here, not through LibraryWindowActions::Receivers, which has no
// field set for this coordinator in createConnections().
void LibraryWindow::connectReadingListCoordinator()
{
    ReadingListManagementCoordinator *lists = m_readingListCoordinator;
    connect(m_actions.addReadingListAction, &QAction::triggered, lists,
            &ReadingListManagementCoordinator::addReadingList);
    connect(m_actions.importReadingListsAction, &QAction::triggered, lists,
            &ReadingListManagementCoordinator::importReadingLists);
    connect(m_actions.deleteReadingListAction, &QAction::triggered, lists,
            &ReadingListManagementCoordinator::deleteCurrentList);
    connect(m_actions.addLabelAction, &QAction::triggered, lists, &ReadingListManagementCoordinator::addLabel);
    connect(m_actions.renameListAction, &QAction::triggered, lists,
            &ReadingListManagementCoordinator::renameCurrentList);
    connect(m_actions.addListFolderAction, &QAction::triggered, lists,
            &ReadingListManagementCoordinator::addListFolder);
    // addSmartList is overloaded, so the version without arguments has to be named; a plain member
    // pointer would be ambiguous and would not compile.
    connect(m_actions.addSmartListAction, &QAction::triggered, lists,
            qOverload<>(&ReadingListManagementCoordinator::addSmartList));
    // Two different reactions: a reselection goes through the current list again, while changed
    // entries only refresh the source being shown, whatever it is.
    connect(lists, &ReadingListManagementCoordinator::currentListReselectionRequested, m_navigationController,
            &TessaryNavigationController::reselectCurrentList);
    connect(lists, &ReadingListManagementCoordinator::listEntriesChanged, m_navigationController,
            &TessaryNavigationController::refreshCurrentSource);
}

// Folder indexes in these signals belong to the folder model, while the tree shows its proxy. Each
// index is mapped with mapFromSource() before it is given to the tree; the navigation controller
// and the history take it unmapped.
void LibraryWindow::connectFolderCoordinator()
{
    FolderManagementCoordinator *folders = m_folderCoordinator;
    connect(folders, &FolderManagementCoordinator::folderRenamed, m_navigationController,
            &TessaryNavigationController::refreshCurrentSource);
    // The search state is reset when the creation of a folder starts, before the navigation
    // request below leads the user into a folder.
    connect(folders, &FolderManagementCoordinator::folderCreationStarted, m_searchCoordinator,
            [this] { m_searchCoordinator->resetSearchState(); });
    // Selects the folder in the tree, loads its content and records the visit, three steps that
    // have to agree on the same folder.
    connect(folders, &FolderManagementCoordinator::folderNavigationRequested, this, [this](const QModelIndex &folder) {
        m_sideBar->foldersView()->setCurrentIndex(m_folderProxy->mapFromSource(folder));
        m_navigationController->loadFolderContent(folder);
        // The persistent index keeps following the folder when rows are inserted or removed around
        // it; a plain QModelIndex kept in the history would go stale.
        m_historyController->updateHistory(
                { QPersistentModelIndex(folder), TessaryLibrarySourceContainer::Folder, {} });
    });
    // Moves the tree's selection away before the row disappears. Deleting B inside A selects A;
    // for a folder at the top level the parent index is invalid, and the tree goes to its root
    // instead.
    connect(folders, &FolderManagementCoordinator::folderAboutToBeDeleted, this,
            [this](const QModelIndex &parentFolder) {
                if (parentFolder.isValid())
                    m_sideBar->foldersView()->setCurrentIndex(m_folderProxy->mapFromSource(parentFolder));
                else
                    setRootIndex();
            });
    // Runs after the deletion, so that the content shown matches the folder selected before it.
    connect(folders, &FolderManagementCoordinator::folderDeletionFinished, m_navigationController,
            &TessaryNavigationController::reselectCurrentFolder);
    // The view supplies the folder id and the image, and the library path is added from the
    // context when the signal arrives, so it is the path of the library open at that moment.
    connect(m_contentViewsManager->gridView(), &GridComicsView::customFolderCoverRequested, folders,
            [this](qulonglong folderId, const QString &imagePath) {
                m_folderCoordinator->setFolderCover(folderId, m_context->libraryPath(), imagePath);
            });
}

// Maintenance starts by disabling the action groups. The failure handlers after it enable the few
// actions that still make sense, and each relies on that earlier disabling, since none of them
// turns anything off.
void LibraryWindow::connectMaintenanceCoordinators()
{
    LibraryDatabaseMaintenanceCoordinator *maintenance = m_maintenanceCoordinator;
    connect(maintenance, &LibraryDatabaseMaintenanceCoordinator::backupAvailabilityChanged,
            m_actions.backupLibraryAction, &QAction::setEnabled);
    // The views are detached before the work goes on, so they do not keep showing a database that
    // is about to be handled.
    connect(maintenance, &LibraryDatabaseMaintenanceCoordinator::maintenanceStarted, this, [this] {
        detachViews();
        disableAllActionGroups();
    });
    // Rename, remove and restore come back here. After a restore that leaves the database
    // unavailable rename stays off, and after a failed salvage only restore is enabled.
    connect(maintenance, &LibraryDatabaseMaintenanceCoordinator::invalidDatabaseRestoreCancelled, this, [this] {
        for (QAction *action :
             { m_actions.renameLibraryAction, m_actions.removeLibraryAction, m_actions.restoreLibraryAction })
            action->setEnabled(true);
    });
    connect(maintenance, &LibraryDatabaseMaintenanceCoordinator::databaseUnavailableAfterRestore, this, [this] {
        m_actions.restoreLibraryAction->setEnabled(true);
        m_actions.removeLibraryAction->setEnabled(true);
    });
    connect(maintenance, &LibraryDatabaseMaintenanceCoordinator::databaseSalvageFailed, this,
            [this] { m_actions.restoreLibraryAction->setEnabled(true); });

    LibraryRepairCoordinator *repair = m_repairCoordinator;
    // The look is set before the page is shown, so the page does not appear with the texts of an
    // earlier operation. The upgrade, creation, update and XML scan handlers keep the same order.
    connect(repair, &LibraryRepairCoordinator::repairStarted, this, [this] {
        m_importWidget->setRepairLook();
        showImportingWidget();
    });
    // The root page comes back first, then the library is read again to show what the repair
    // changed.
    connect(repair, &LibraryRepairCoordinator::repairFinished, this, [this] {
        showRootWidget();
        reloadCurrentLibrary();
    });
    connect(repair, &LibraryRepairCoordinator::comicProcessed, m_importWidget, &ImportWidget::newComic);
    // The restore action's own text is passed along, so the label is written in one place and
    // matches the menu.
    connect(repair, &LibraryRepairCoordinator::databaseRecoveryRequested, this, [this](const QString &libraryName) {
        m_maintenanceCoordinator->handleDamagedDatabase(libraryName, m_actions.restoreLibraryAction->text());
    });
}

// Connects the requests that reach the library coordinator, then the signals by which it drives
// the window's pages. Most operations follow one path: a started signal shows the import page, and
// a finished or reset signal returns to the root page.
void LibraryWindow::connectLibraryCoordinator()
{
    LibraryManagementCoordinator *coordinator = m_libraryCoordinator;
    connect(m_noLibrariesWidget, &NoLibrariesWidget::createNewLibrary, coordinator,
            &LibraryManagementCoordinator::showCreateLibraryDialog);
    connect(m_noLibrariesWidget, &NoLibrariesWidget::addExistingLibrary, coordinator,
            &LibraryManagementCoordinator::showAddLibraryDialog);
    // After maintenance the library is opened through the same loadLibrary as a choice in the side
    // bar, so both go through the same loading signals below.
    connect(m_maintenanceCoordinator, &LibraryDatabaseMaintenanceCoordinator::libraryReloadRequested, coordinator,
            &LibraryManagementCoordinator::loadLibrary);
    connect(m_contentViewsManager->gridView(), &GridComicsView::openLibraryFolderRequested, coordinator,
            &LibraryManagementCoordinator::openCurrentLibraryFolder);
    // The folder arrives as an id and is turned into an index of the folder model at this point.
    // The update it starts reports back through folderUpdateFinished.
    connect(m_comicCoordinator, &ComicManagementCoordinator::importRequested, this,
            [this](qulonglong destinationFolderId) {
                m_libraryCoordinator->updateFolder(m_folderModel->getIndexFromFolderId(destinationFolderId));
            });
    connect(m_maintenanceCoordinator, &LibraryDatabaseMaintenanceCoordinator::libraryUpdateRequested, coordinator,
            &LibraryManagementCoordinator::updateCurrentLibrary);

    // The history's entries point to folders of the library being left, so they are dropped before
    // another one loads.
    connect(coordinator, &LibraryManagementCoordinator::loadStarted, this, [this] {
        m_historyController->clear();
        showRootWidget();
    });
    // With no library there is nothing for the actions to work on, so they are disabled before the
    // page offering to create or add one is shown.
    connect(coordinator, &LibraryManagementCoordinator::noLibrariesRequested, this, [this] {
        disableAllActionGroups();
        showNoLibrariesWidget();
    });
    connect(coordinator, &LibraryManagementCoordinator::libraryReady, this, &LibraryWindow::loadLibraryModels);
    connect(coordinator, &LibraryManagementCoordinator::libraryManagementOnlyRequested, this,
            &LibraryWindow::showLibraryManagementOnly);
    // The same handover as for a repair: damage found by the library coordinator also ends in
    // handleDamagedDatabase().
    connect(coordinator, &LibraryManagementCoordinator::databaseRecoveryRequested, this,
            [this](const QString &libraryName) {
                m_maintenanceCoordinator->handleDamagedDatabase(libraryName, m_actions.restoreLibraryAction->text());
            });
    connect(coordinator, &LibraryManagementCoordinator::upgradeStarted, this, [this] {
        m_importWidget->setUpgradeLook();
        showImportingWidget();
    });
    connect(coordinator, &LibraryManagementCoordinator::creationStarted, this, [this] {
        m_importWidget->setImportLook();
        showImportingWidget();
    });
    connect(coordinator, &LibraryManagementCoordinator::updateStarted, this, [this] {
        m_importWidget->setUpdateLook();
        showImportingWidget();
    });
    connect(coordinator, &LibraryManagementCoordinator::operationUiResetRequested, this,
            &LibraryWindow::showRootWidget);
    connect(coordinator, &LibraryManagementCoordinator::operationAborted, this, &LibraryWindow::handleOperationAborted);
    // The page depends on how many libraries are left. With no names the page for adding a library
    // appears; with one or more the root page does.
    connect(coordinator, &LibraryManagementCoordinator::operationFinished, this, [this] {
        if (m_libraries->getNames().isEmpty())
            showNoLibrariesWidget();
        else
            showRootWidget();
    });
    connect(coordinator, &LibraryManagementCoordinator::currentLibraryReloadRequested, this,
            &LibraryWindow::reloadCurrentLibrary);
    connect(coordinator, &LibraryManagementCoordinator::libraryAdded, this, &LibraryWindow::selectAddedLibrary);
    connect(coordinator, &LibraryManagementCoordinator::libraryRemoved, this, &LibraryWindow::removeLibraryFromList);
    connect(coordinator, &LibraryManagementCoordinator::libraryRenamed, this, &LibraryWindow::handleLibraryRenamed);
    // The index is looked up again from the id, because the update may have changed the folder
    // model and made an earlier index invalid.
    connect(coordinator, &LibraryManagementCoordinator::folderUpdateFinished, this,
            [this](qulonglong folderId) { reloadAfterCopyMove(m_folderModel->getIndexFromFolderId(folderId)); });
    connect(coordinator, &LibraryManagementCoordinator::comicAdded, m_importWidget, &ImportWidget::newComic);
    connect(coordinator, &LibraryManagementCoordinator::xmlScanStarted, this, [this] {
        m_importWidget->setXMLScanLook();
        showImportingWidget();
    });
    // Reloads just the comics of the current folder, where a finished repair reloads the whole
    // library.
    connect(coordinator, &LibraryManagementCoordinator::xmlScanFinished, this, [this] {
        showRootWidget();
        reloadCurrentFolderComicsContent();
    });
    // The import page's newComic takes comics from three sources: libraries being read, XML scans
    // and repairs.
    connect(coordinator, &LibraryManagementCoordinator::xmlComicScanned, m_importWidget, &ImportWidget::newComic);
    connect(coordinator, &LibraryManagementCoordinator::packageFailed, this, &LibraryWindow::showPackageFailure);
}

// Each connection names a receiver living in the window's thread, and that is what lets Qt queue
// the call. A lambda connected here without a context object would run in the task's thread and
// touch widgets from there.
void LibraryWindow::connectUpdateCoordinator()
{
    // The coordinator signals from its task's thread: the connections are
    // queued onto the window's.
    LibrariesUpdateCoordinator *updates = m_librariesUpdateCoordinator;
    connect(updates, &LibrariesUpdateCoordinator::updateStarted, m_sideBar->librariesTitle(),
            &TessaryTitledToolBar::showBusyIndicator);
    connect(updates, &LibrariesUpdateCoordinator::updateEnded, m_sideBar->librariesTitle(),
            &TessaryTitledToolBar::hideBusyIndicator);
    // The actions are disabled for the length of the update, so the user does not start library
    // work that would collide with it.
    connect(updates, &LibrariesUpdateCoordinator::updateStarted, this, &LibraryWindow::disableAllActionGroups);
    // The views still show what was read before the update, so the current library is loaded again
    // when it ends.
    connect(updates, &LibrariesUpdateCoordinator::updateEnded, this, &LibraryWindow::reloadCurrentLibrary);
}
