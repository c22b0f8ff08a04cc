// What the actions do when triggered: each is connected once to the object
// that carries out its command. Built into the window's library, which
// holds every receiver.

#include "actions/librarywindowactions.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "folder_management/foldermanagementcoordinator.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "library_dialogs/renamelibrarydialog.h"
#include "library_management/librarydatabasemaintenancecoordinator.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "navigation/tessarynavigationcontroller.h"
#include "options/optionsdialog.h"
#include "options/recentvisibilitycoordinator.h"
#include "options/serverconfigdialog.h"
#include "organize_files/organizefilescoordinator.h"
#include "window/librarywindow.h"

#include <QAction>
#include <QTreeView>

// The actions and every receiver used here must exist before the call. Call it once: Qt does not
// merge equal connections, so after a second call one trigger would run its command twice, and
// toggling full screen would undo itself. Each connection ends by itself when its receiver is
// destroyed.
void LibraryWindowActions::createConnections(const Receivers &to)
{
    TessaryNavigationController *navigation = to.navigationController;
    QObject::connect(backAction, &QAction::triggered, navigation, &TessaryNavigationController::backward);
    QObject::connect(forwardAction, &QAction::triggered, navigation, &TessaryNavigationController::forward);
    // The way back from the history: it reports whether there is a step in each direction, and the
    // two actions are enabled or greyed to match.
    QObject::connect(to.historyController, &TessaryHistoryController::enabledBackward, backAction,
                     &QAction::setEnabled);
    QObject::connect(to.historyController, &TessaryHistoryController::enabledForward, forwardAction,
                     &QAction::setEnabled);

    LibraryWindow *window = to.window;
    // triggered carries the checked state, which Qt drops for slots that take no argument. A slot
    // added here that takes a bool would receive it.
    QObject::connect(exportComicsInfoAction, &QAction::triggered, window, &LibraryWindow::showExportComicsInfo);
    QObject::connect(importComicsInfoAction, &QAction::triggered, window, &LibraryWindow::showImportComicsInfo);
    QObject::connect(setRootIndexAction, &QAction::triggered, window, &LibraryWindow::setRootIndex);
    QObject::connect(toggleFullScreenAction, &QAction::triggered, window, &LibraryWindow::toggleFullScreen);
    QObject::connect(quitAction, &QAction::triggered, window, &LibraryWindow::closeApp);
    // Goes straight to the tree, as expanding and collapsing change the view alone and neither the
    // window's state nor the models.
    QObject::connect(expandAllNodesAction, &QAction::triggered, to.foldersView, &QTreeView::expandAll);
    QObject::connect(colapseAllNodesAction, &QAction::triggered, to.foldersView, &QTreeView::collapseAll);

    TessaryContentViewsManager *manager = to.contentViewsManager;
    QObject::connect(focusComicsViewAction, &QAction::triggered, manager,
                     &TessaryContentViewsManager::focusComicsViewViaShortcut);
    QObject::connect(toggleComicsViewAction, &QAction::triggered, manager,
                     &TessaryContentViewsManager::toggleComicsView);
    // The three view actions name their target, so choosing one does not depend on the view shown
    // now, unlike the toggle above. The manager is given as context too, so the lambda cannot run
    // once it is gone.
    QObject::connect(gridViewAction, &QAction::triggered, manager,
                     [manager] { manager->selectComicsView(Tessary::Grid); });
    QObject::connect(flowViewAction, &QAction::triggered, manager,
                     [manager] { manager->selectComicsView(Tessary::Flow); });
    QObject::connect(infoViewAction, &QAction::triggered, manager,
                     [manager] { manager->selectComicsView(Tessary::Info); });

    // show returns at once and brings back the same dialog each time, with whatever state it has
    // kept since it was last closed.
    QObject::connect(showEditShortcutsAction, &QAction::triggered, to.shortcutsDialog, &QWidget::show);
    QObject::connect(helpAboutAction, &QAction::triggered, to.helpAboutDialog, &QWidget::show);
    QObject::connect(optionsAction, &QAction::triggered, to.optionsDialog, &QWidget::show);
    QObject::connect(serverConfigAction, &QAction::triggered, to.serverConfigDialog, &QWidget::show);
    RenameLibraryDialog *rename = to.renameLibraryDialog;
    LibraryManagementCoordinator *library = to.libraryCoordinator;
    // open makes the dialog modal to its window, unlike the show calls above, and also returns at
    // once. The new name therefore arrives later, through the dialog's renameLibrary signal.
    QObject::connect(renameLibraryAction, &QAction::triggered, rename, &QDialog::open);
    QObject::connect(rename, &RenameLibraryDialog::renameLibrary, library,
                     &LibraryManagementCoordinator::renameCurrentLibrary);
    // Closing waits for the coordinator's report that the library was renamed. Until it comes,
    // nothing here closes the dialog.
    QObject::connect(library, &LibraryManagementCoordinator::libraryRenamed, rename, &QWidget::close);

    using L = LibraryManagementCoordinator;
    // Each row pairs an action with a coordinator method that takes no argument; a command that
    // needs one does not fit the table and gets a lambda, as further down. The two folder update
    // actions share updateCurrentFolder on purpose of the table: both rows lead to the same
    // command.
    const QList<std::pair<QAction *, void (L::*)()>> libraryCommands {
        { createLibraryAction, &L::showCreateLibraryDialog },
        { openLibraryAction, &L::showAddLibraryDialog },
        { exportLibraryAction, &L::showExportLibraryDialog },
        { importLibraryAction, &L::showImportLibraryDialog },
        { updateLibraryAction, &L::updateCurrentLibrary },
        { recoverLibraryAccessAction, &L::recoverCurrentLibraryAccess },
        { removeLibraryAction, &L::askToRemoveCurrentLibrary },
        { rescanLibraryForXMLInfoAction, &L::rescanCurrentLibraryForXMLInfo },
        { openLibraryFolderAction, &L::openCurrentLibraryFolder },
        { showLibraryInfoAction, &L::showCurrentLibraryInfo },
        { updateCurrentFolderAction, &L::updateCurrentFolder },
        { updateFolderAction, &L::updateCurrentFolder },
        { rescanXMLFromCurrentFolderAction, &L::rescanCurrentFolderForXMLInfo },
    };
    // connect copies the action and method pointers, so the table may go when this function
    // returns.
    for (const auto &[action, command] : libraryCommands)
        QObject::connect(action, &QAction::triggered, library, command);

    // The titles are the actions' texts as shown now, translated or not.
    LibraryDatabaseMaintenanceCoordinator *maintenance = to.maintenanceCoordinator;
    QObject::connect(repairLibraryDatabaseAction, &QAction::triggered, maintenance,
                     &LibraryDatabaseMaintenanceCoordinator::repairLibraryDatabase);
    // Copied to a local variable because a lambda cannot capture a member by itself: naming the
    // member inside would capture this. The text is read when the action is triggered, so a title
    // changed in the meantime is the one passed on.
    QAction *backup = backupLibraryAction;
    QObject::connect(backup, &QAction::triggered, maintenance,
                     [maintenance, backup] { maintenance->backupCurrentLibrary(backup->text()); });
    QAction *restore = restoreLibraryAction;
    QObject::connect(restore, &QAction::triggered, maintenance,
                     [maintenance, restore] { maintenance->restoreCurrentLibrary(restore->text()); });
    LibraryRepairCoordinator *repair = to.repairCoordinator;
    // The local copy serves the lambda in the same way as for backup and restore: it holds the
    // action's pointer and asks for its text on each trigger.
    QAction *repairAction = repairLibraryAction;
    // A repair that runs is left alone.
    QObject::connect(repairAction, &QAction::triggered, repair,
                     [repair, repairAction] { repair->repairCurrentLibrary(repairAction->text()); });

    ComicManagementCoordinator *comics = to.comicCoordinator;
    using C = ComicManagementCoordinator;
    // Same pattern as the library table, with the comic coordinator as receiver. No comic is
    // passed along: the methods take no argument, so the coordinator has to find the current or
    // selected comics itself at the time of the trigger.
    const QList<std::pair<QAction *, void (C::*)()>> comicCommands {
        { openComicAction, &C::openCurrentComic },
        { setAsReadAction, &C::setSelectedComicsRead },
        { setAsNonReadAction, &C::setSelectedComicsUnread },
        { openContainingFolderComicAction, &C::openContainingFolderOfCurrentComic },
        { resetComicRatingAction, &C::resetSelectedComicRatings },
        { editSelectedComicsAction, &C::showProperties },
        { asignOrderAction, &C::assignNumbers },
        { deleteMetadataAction, &C::deleteMetadataFromSelectedComics },
        { deleteComicsAction, &C::deleteSelectedComics },
        { getInfoAction, &C::showComicVineScraper },
        { addToFavoritesAction, &C::addSelectedComicsToFavorites },
        { saveCoversToAction, &C::saveSelectedCoversTo },
    };
    for (const auto &[action, command] : comicCommands)
        QObject::connect(action, &QAction::triggered, comics, command);
    // Setting a type needs a value, so these actions are paired with a type instead of a method,
    // and one coordinator method serves all five.
    const QList<std::pair<QAction *, Tessary::FileType>> comicTypes {
        { setNormalAction, Tessary::FileType::Comic },
        { setMangaAction, Tessary::FileType::Manga },
        { setAsWesternMangaAction, Tessary::FileType::WesternManga },
        { setAsWebComicAction, Tessary::FileType::WebComic },
        { setAsYonkomaAction, Tessary::FileType::Yonkoma },
    };
    // The type is copied into each lambda under its own name, since a structured binding cannot be
    // captured directly before C++20. The copy also keeps it valid after the table is gone.
    for (const auto &[action, type] : comicTypes)
        QObject::connect(action, &QAction::triggered, comics,
                         [comics, type = type] { comics->setSelectedComicsType(type); });

    FolderManagementCoordinator *folders = to.folderCoordinator;
    using F = FolderManagementCoordinator;
    // These act on the current folder, which the coordinator finds itself. The context menu of the
    // folders tree has its own object for its commands.
    const QList<std::pair<QAction *, void (F::*)()>> folderCommands {
        { addFolderAction, &F::addFolderToCurrentFolder },
        { renameFolderAction, &F::renameCurrentFolder },
        { deleteFolderAction, &F::deleteCurrentFolder },
        { openContainingFolderAction, &F::openCurrentFolder },
        { setFolderCoverAction, &F::selectAndSetCurrentFolderCover },
        { deleteCustomFolderCoverAction, &F::resetCurrentFolderCover },
    };
    for (const auto &[action, command] : folderCommands)
        QObject::connect(action, &QAction::triggered, folders, command);
    // Two actions instead of one that toggles: the value comes from the table, so marking an
    // already completed folder as completed passes true again and does not flip it.
    const QList<std::pair<QAction *, bool>> completed { { setFolderAsCompletedAction, true },
                                                        { setFolderAsNotCompletedAction, false } };
    for (const auto &[action, value] : completed)
        QObject::connect(action, &QAction::triggered, folders,
                         [folders, value = value] { folders->setCurrentFolderCompleted(value); });
    // Works as the completed pair does: the unread action passes false whatever its own checked
    // state is, because the lambda takes no argument from the signal.
    const QList<std::pair<QAction *, bool>> read { { setFolderAsReadAction, true },
                                                   { setFolderAsUnreadAction, false } };
    for (const auto &[action, value] : read)
        QObject::connect(action, &QAction::triggered, folders,
                         [folders, value = value] { folders->setCurrentFolderRead(value); });
    // Exactly the type's number, never the action's checked state.
    const QList<std::pair<QAction *, Tessary::FileType>> folderTypes {
        { setFolderAsNormalAction, Tessary::FileType::Comic },
        { setFolderAsMangaAction, Tessary::FileType::Manga },
        { setFolderAsWesternMangaAction, Tessary::FileType::WesternManga },
        { setFolderAsWebComicAction, Tessary::FileType::WebComic },
        { setFolderAsYonkomaAction, Tessary::FileType::Yonkoma },
    };
    for (const auto &[action, type] : folderTypes)
        QObject::connect(action, &QAction::triggered, folders,
                         [folders, type = type] { folders->setCurrentFolderType(type); });

    // Renaming and organizing each exist for two scopes. The actions with Comics in their name
    // work on the selected comics, the other two on the current folder, so mixing up a pair would
    // change far more files than were selected.
    OrganizeFilesCoordinator *organizer = to.organizeFilesCoordinator;
    QObject::connect(renameComicsFilesAction, &QAction::triggered, organizer,
                     &OrganizeFilesCoordinator::renameSelectedComics);
    QObject::connect(organizeComicsFilesAction, &QAction::triggered, organizer,
                     &OrganizeFilesCoordinator::organizeSelectedComics);
    QObject::connect(renameFilesAction, &QAction::triggered, organizer, &OrganizeFilesCoordinator::renameCurrentFolder);
    QObject::connect(organizeFilesAction, &QAction::triggered, organizer,
                     &OrganizeFilesCoordinator::organizeCurrentFolder);

    // Connected to toggled, unlike the commands above: it is emitted whenever the checked state
    // changes, also by setChecked in code, and passes the new state on. A state set before this
    // connection is made does not reach the coordinator, and setting the same state again emits
    // nothing.
    QObject::connect(showHideRecentIndicatorAction, &QAction::toggled, to.recentVisibilityCoordinator,
                     &RecentVisibilityCoordinator::toggleVisibility);
}
