// The views manager's wiring of the current comics view (to the comic model,
// the actions, the context menus and the comic coordinator) and the comic
// actions that follow its selection.

#include "content/tessarycontentviewsmanager.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/comicsviewcoordinator.h"
#include "comics_views/comicsviewmenus.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "context/librarycontext.h"
#include "grid/gridcomicsview.h"
#include "models/comicmodel.h"

#include <QAction>
#include <QItemSelectionModel>

// Wires a view to everything that reacts to it. Each connection is unique, so calling this for a
// view already wired, as showFoldersOnlyGrid does when the grid is current, adds nothing;
// otherwise one rating would reach the model twice. Any connection added here needs its
// counterpart in disconnectComicsViewConnections.
void TessaryContentViewsManager::connectComicsViewConnections(ComicsView *view)
{
    ComicModel *model = m_context->comicModel();
    LibraryWindowActions *actions = m_context->actions();
    if (model)
        connect(view, &ComicsView::comicRated, model, &ComicModel::updateRating, Qt::UniqueConnection);
    connect(view, &ComicsView::comicSelectionChanged, this,
            &TessaryContentViewsManager::updateComicActionsForCurrentView, Qt::UniqueConnection);
    connect(actions->showHideMarksAction, &QAction::toggled, view, &ComicsView::setShowMarks, Qt::UniqueConnection);
    // Both actions are shared by all the views, so a view left connected would go on reacting to
    // them while hidden.
    connect(actions->selectAllComicsAction, &QAction::triggered, view, &ComicsView::selectAll, Qt::UniqueConnection);
    connectMenus(view);
    connectCoordinator(view);
}

// Undoes connectComicsViewConnections pair by pair. Disconnecting a pair that is not connected
// does nothing, which lets unwireIdleGrid and showComicsView call this without knowing whether the
// grid was wired.
void TessaryContentViewsManager::disconnectComicsViewConnections(ComicsView *view)
{
    // The context receives its model pointer at construction and does not replace it, so this is
    // the same object the view was connected to.
    ComicModel *model = m_context->comicModel();
    LibraryWindowActions *actions = m_context->actions();
    if (model)
        disconnect(view, &ComicsView::comicRated, model, &ComicModel::updateRating);
    disconnect(view, &ComicsView::comicSelectionChanged, this,
               &TessaryContentViewsManager::updateComicActionsForCurrentView);
    disconnect(actions->showHideMarksAction, &QAction::toggled, view, &ComicsView::setShowMarks);
    disconnect(actions->selectAllComicsAction, &QAction::triggered, view, &ComicsView::selectAll);
    disconnectMenus(view);
    disconnectCoordinator(view);
}

// Without a coordinator this does nothing, as for the view wired in the manager's constructor;
// setComicManagementCoordinator connects the current view later.
void TessaryContentViewsManager::connectCoordinator(ComicsView *view)
{
    ComicsViewCoordinator *c = m_comicManagementCoordinator;
    if (!c)
        return;
    connect(view, &ComicsView::selected, c, &ComicsViewCoordinator::openCurrentComic, Qt::UniqueConnection);
    connect(view, &ComicsView::openComic, c, &ComicsViewCoordinator::openComic, Qt::UniqueConnection);
    connect(view, &ComicsView::copyComicsToCurrentFolder, c, &ComicsViewCoordinator::copyAndImportComicsToCurrentFolder,
            Qt::UniqueConnection);
    connect(view, &ComicsView::moveComicsToCurrentFolder, c, &ComicsViewCoordinator::moveAndImportComicsToCurrentFolder,
            Qt::UniqueConnection);
    connect(view, &ComicsView::customComicCoverRequested, c, &ComicsViewCoordinator::setCustomCover,
            Qt::UniqueConnection);
}

void TessaryContentViewsManager::disconnectCoordinator(ComicsView *view)
{
    // The guarded pointer is null once the coordinator has been destroyed, and Qt has then already
    // dropped its connections.
    ComicsViewCoordinator *c = m_comicManagementCoordinator;
    if (!c)
        return;
    disconnect(view, &ComicsView::selected, c, &ComicsViewCoordinator::openCurrentComic);
    disconnect(view, &ComicsView::openComic, c, &ComicsViewCoordinator::openComic);
    disconnect(view, &ComicsView::copyComicsToCurrentFolder, c,
               &ComicsViewCoordinator::copyAndImportComicsToCurrentFolder);
    disconnect(view, &ComicsView::moveComicsToCurrentFolder, c,
               &ComicsViewCoordinator::moveAndImportComicsToCurrentFolder);
    disconnect(view, &ComicsView::customComicCoverRequested, c, &ComicsViewCoordinator::setCustomCover);
}

// Covers both menu requests, the one for the view and the one for an item. Like the coordinator,
// the menus arrive after the first view is wired, and until then this returns early.
void TessaryContentViewsManager::connectMenus(ComicsView *view)
{
    ComicsViewMenus *menus = m_libraryWindowMenus;
    if (!menus)
        return;
    connect(view, &ComicsView::customContextMenuViewRequested, menus, &ComicsViewMenus::showComicsViewContextMenu,
            Qt::UniqueConnection);
    connect(view, &ComicsView::customContextMenuItemRequested, menus, &ComicsViewMenus::showComicsItemContextMenu,
            Qt::UniqueConnection);
}

void TessaryContentViewsManager::disconnectMenus(ComicsView *view)
{
    ComicsViewMenus *menus = m_libraryWindowMenus;
    if (!menus)
        return;
    disconnect(view, &ComicsView::customContextMenuViewRequested, menus, &ComicsViewMenus::showComicsViewContextMenu);
    disconnect(view, &ComicsView::customContextMenuItemRequested, menus, &ComicsViewMenus::showComicsItemContextMenu);
}

// The order matters: disconnectCoordinator works on the stored pointer, so the old coordinator
// must be let go before the new one is stored, or it would stay connected. Passing null only
// unwires.
void TessaryContentViewsManager::setComicManagementCoordinator(ComicsViewCoordinator *coordinator)
{
    if (coordinator == m_comicManagementCoordinator)
        return;
    disconnectCoordinator(m_comicsView);
    m_comicManagementCoordinator = coordinator;
    connectCoordinator(m_comicsView);
}

// Follows the same order as setComicManagementCoordinator, for the same reason.
void TessaryContentViewsManager::setLibraryWindowMenus(ComicsViewMenus *menus)
{
    if (menus == m_libraryWindowMenus)
        return;
    disconnectMenus(m_comicsView);
    m_libraryWindowMenus = menus;
    connectMenus(m_comicsView);
}

// Runs on each selection change of a wired view but looks only at the row count: with 0 rows the
// comic actions are disabled, with 5 rows and none selected they are enabled.
void TessaryContentViewsManager::updateComicActionsForCurrentView()
{
    if (ComicModel *model = m_context->comicModel())
        m_context->setComicActionsDisabled(model->rowCount() == 0);
}

void TessaryContentViewsManager::updateComicActionsForSelection()
{
    ComicModel *model = m_context->comicModel();
    if (!model || model->rowCount() == 0)
        return;
    LibraryWindowActions *actions = m_context->actions();
    // The grid with nothing selected turns the selection actions off. The other views go on, and
    // fall back to the first comic below.
    if (m_comicsView == m_grid && m_grid->selectionHelper()->numItemsSelected() < 1) {
        actions->setSelectedComicsActionsEnabled(false);
        return;
    }
    QModelIndexList selected;
    if (QItemSelectionModel *selection = m_comicsView->selectionModel())
        selected = selection->selectedRows(0);
    // Row 0 exists, since an empty model has returned above. With 5 comics and no selection, the
    // actions are set for the first one.
    if (selected.isEmpty())
        selected << model->index(0, 0);
    QModelIndex current = m_comicsView->currentIndex();
    // The list holds at least one index by now, so first() is valid.
    if (!current.isValid())
        current = selected.first();
    actions->updateActionsForCurrentComic(model, selected, current);
}
