/*
 * Stores the collaborators and prepares what stays attached to the window's widgets: the folders
 * tree's actions, the connections for its menu and the grid's, and the library selector's entries.
 * Most entries are shared actions, so their text, state and handlers are the same wherever they
 * appear. setupMenus() needs the grid view to exist already, and a second call would double the
 * connections, so that one request opened two menus. The library's type is not kept here: it is
 * read from the root folder whenever the type submenu opens, and a choice leaves as a signal.
 */
#include "menus/librarywindowmenus.h"

#include "actions/librarywindowactions.h"
#include "content/tessarycontentviewsmanager.h"
#include "grid/gridcomicsview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/widgets/separatoraction.h"
#include "menus/filetypeactions.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

// Selection, library and theme come as functions because they change during this object's life; a
// menu asks for them when it is built. They are called without a test for emptiness, so each needs
// a target.
LibraryWindowMenus::LibraryWindowMenus(
        QWidget *window, LibraryWindowActions *actions, TessaryLibraryListWidget *librarySelector,
        QTreeView *foldersView, TessaryContentViewsManager *viewsManager, FolderModel *folderModel,
        FolderModelProxy *foldersProxy, ReadingListModel *listsModel, FolderManagementCoordinator *folderCoordinator,
        ComicManagementCoordinator *comicCoordinator, OrganizeFilesCoordinator *organizeCoordinator,
        std::function<QModelIndexList()> selectedComics, std::function<LibraryId()> currentLibraryId,
        std::function<QString()> currentLibraryPath, std::function<const Theme &()> currentTheme)
    : ComicsViewMenus(window)
    , m_window(window)
    , m_actions(actions)
    , m_librarySelector(librarySelector)
    , m_foldersView(foldersView)
    , m_viewsManager(viewsManager)
    , m_folderModel(folderModel)
    , m_foldersProxy(foldersProxy)
    , m_listsModel(listsModel)
    , m_folderCoordinator(folderCoordinator)
    , m_comicCoordinator(comicCoordinator)
    , m_organizeCoordinator(organizeCoordinator)
    , m_selectedComics(std::move(selectedComics))
    , m_currentLibraryId(std::move(currentLibraryId))
    , m_currentLibraryPath(std::move(currentLibraryPath))
    , m_currentTheme(std::move(currentTheme))
    , m_popupMenus(window)
{
}

void LibraryWindowMenus::setupMenus()
{
    // A widget emits this signal only while its context menu policy is Qt::CustomContextMenu.
    connect(m_foldersView, &QWidget::customContextMenuRequested, this, &LibraryWindowMenus::showFoldersContextMenu);

    GridComicsView *grid = m_viewsManager->gridView();
    // The grid's point is relative to the grid, but the menu is placed on the screen. With the
    // grid's corner at (300, 100), a request at (10, 20) opens the menu at (310, 120).
    connect(grid, &GridComicsView::openFolderContextMenu, this, [this, grid](QPoint point, const Folder &folder) {
        showGridFoldersContextMenu(grid->mapToGlobal(point), folder);
    });
    connect(grid, &GridComicsView::openContinueReadingComicContextMenu, this,
            [this, grid](QPoint point, const ComicDB &comic) {
                showContinueReadingContextMenu(grid->mapToGlobal(point), comic);
            });

    addFoldersViewActions();
    buildLibrarySelectorMenu();
}

void LibraryWindowMenus::addFoldersViewActions()
{
    // The tree carries the folder actions as its own, so that their shortcuts
    // work while it has the focus; its menu stays the one built on request.
    const LibraryWindowActions &a = *m_actions;
    m_foldersView->addAction(a.addFolderAction);
    m_foldersView->addAction(a.renameFolderAction);
    m_foldersView->addAction(a.deleteFolderAction);
    addSeparatorAction(m_foldersView);
    m_foldersView->addAction(a.openContainingFolderAction);
    m_foldersView->addAction(a.updateFolderAction);
    addSeparatorAction(m_foldersView);
    m_foldersView->addAction(a.setFolderAsNotCompletedAction);
    m_foldersView->addAction(a.setFolderAsCompletedAction);
    addSeparatorAction(m_foldersView);
    m_foldersView->addAction(a.setFolderAsReadAction);
    m_foldersView->addAction(a.setFolderAsUnreadAction);
    addSeparatorAction(m_foldersView);
    // Only the order is decided here. The check marks of these shared actions are set in
    // showFoldersContextMenu(), for the folder under the pointer.
    m_foldersView->addActions({ a.setFolderAsNormalAction, a.setFolderAsMangaAction, a.setFolderAsWesternMangaAction,
                                a.setFolderAsWebComicAction, a.setFolderAsYonkomaAction });
    addSeparatorAction(m_foldersView);
    m_foldersView->addAction(a.setFolderCoverAction);
    // Attached whether or not a folder has a custom cover; the tree's menu, built per folder,
    // leaves it out when there is none.
    m_foldersView->addAction(a.deleteCustomFolderCoverAction);
}

void LibraryWindowMenus::buildLibrarySelectorMenu()
{
    const LibraryWindowActions &a = *m_actions;
    QWidget *selector = m_librarySelector;
    // Nothing is popped up here: the entries become the selector's own actions, in the order in
    // which they are added.
    selector->addActions({ a.updateLibraryAction, a.renameLibraryAction, a.removeLibraryAction });
    addSeparatorAction(selector);

    // The selector owns the submenu, and the submenu owns its five actions, so nothing needs
    // deleting by hand.
    auto *typeMenu = new QMenu(tr("Set type"), selector);
    const FileTypeActions typeActions = createTypeActions(typeMenu);
    // The check marks are not corrected after a choice; the next opening reads the type from the
    // model again.
    connectTypeActions(typeActions, this,
                       [this](Tessary::FileType type) { emit currentLibraryTypeChangeRequested(type); });
    // Shows the type of the library as it is now, not as it was when the
    // menu was built.
    connect(typeMenu, &QMenu::aboutToShow, this, [this, typeActions] {
        // If the model holds no root item, the lookup gives a null pointer and the comic entry is
        // checked.
        const FolderItem *root = m_folderModel->folderItemsById().value(rootFolderId);
        checkTypeAction(typeActions, root ? root->folder.type : Tessary::FileType::Comic);
    });
    // A plain widget takes actions, not menus, so the submenu is attached through the action that
    // represents it.
    selector->addAction(typeMenu->menuAction());
    addSeparatorAction(selector);

    selector->addActions({ a.rescanLibraryForXMLInfoAction, a.repairLibraryAction });
    addSeparatorAction(selector);
    selector->addActions({ a.backupLibraryAction, a.restoreLibraryAction, a.repairLibraryDatabaseAction,
                           a.recoverLibraryAccessAction });
    addSeparatorAction(selector);
    selector->addActions({ a.exportComicsInfoAction, a.importComicsInfoAction });
    addSeparatorAction(selector);
    selector->addActions({ a.exportLibraryAction, a.importLibraryAction });
    addSeparatorAction(selector);
    selector->addActions({ a.openLibraryFolderAction, a.showLibraryInfoAction });
}
