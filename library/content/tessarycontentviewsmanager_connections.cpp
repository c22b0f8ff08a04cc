// The views manager's wiring of the current comics view (to the comic model,
// the actions, the context menus and the comic coordinator) and the comic
// actions that follow its selection.

#include "content/tessarycontentviewsmanager.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "grid/gridcomicsview.h"
#include "grid/tessarycomicsselectionhelper.h"
#include "models/comicmodel.h"
#include "window/librarywindow.h"

#include <QAction>
#include <QItemSelectionModel>

void TessaryContentViewsManager::connectComicsViewConnections(ComicsView *view)
{
    ComicModel *model = libraryWindow->comicModel();
    LibraryWindowActions *actions = libraryWindow->actions();
    if (model)
        connect(view, &ComicsView::comicRated, model, &ComicModel::updateRating, Qt::UniqueConnection);
    connect(view, &ComicsView::comicSelectionChanged, this,
            &TessaryContentViewsManager::updateComicActionsForCurrentView, Qt::UniqueConnection);
    connect(actions->showHideMarksAction, &QAction::toggled, view, &ComicsView::setShowMarks, Qt::UniqueConnection);
    connect(actions->selectAllComicsAction, &QAction::triggered, view, &ComicsView::selectAll, Qt::UniqueConnection);
    connectMenus(view);
    connectCoordinator(view);
}

void TessaryContentViewsManager::disconnectComicsViewConnections(ComicsView *view)
{
    ComicModel *model = libraryWindow->comicModel();
    LibraryWindowActions *actions = libraryWindow->actions();
    if (model)
        disconnect(view, &ComicsView::comicRated, model, &ComicModel::updateRating);
    disconnect(view, &ComicsView::comicSelectionChanged, this,
               &TessaryContentViewsManager::updateComicActionsForCurrentView);
    disconnect(actions->showHideMarksAction, &QAction::toggled, view, &ComicsView::setShowMarks);
    disconnect(actions->selectAllComicsAction, &QAction::triggered, view, &ComicsView::selectAll);
    disconnectMenus(view);
    disconnectCoordinator(view);
}

// The coordinator and the menus are reached by their slots' names: the
// views come before them in the window's build.
namespace {
struct NamedConnection
{
    const char *signal;
    const char *slot;
};
const NamedConnection coordinatorConnections[] = {
    { SIGNAL(selected(uint)), SLOT(openCurrentComic()) },
    { SIGNAL(openComic(ComicDB, ComicModel::Mode)), SLOT(openComic(ComicDB, ComicModel::Mode)) },
    { SIGNAL(copyComicsToCurrentFolder(QList<std::pair<QString, QString>>)),
      SLOT(copyAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>>)) },
    { SIGNAL(moveComicsToCurrentFolder(QList<std::pair<QString, QString>>)),
      SLOT(moveAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>>)) },
    { SIGNAL(customComicCoverRequested(ComicRowId, QString)), SLOT(setCustomCover(ComicRowId, QString)) },
};
const NamedConnection menuConnections[] = {
    { SIGNAL(customContextMenuViewRequested(QPoint)), SLOT(showComicsViewContextMenu(QPoint)) },
    { SIGNAL(customContextMenuItemRequested(QPoint)), SLOT(showComicsItemContextMenu(QPoint)) },
};
} // namespace

void TessaryContentViewsManager::connectCoordinator(ComicsView *view)
{
    if (!comicManagementCoordinator)
        return;
    for (const NamedConnection &c : coordinatorConnections)
        connect(view, c.signal, comicManagementCoordinator, c.slot, Qt::UniqueConnection);
}

void TessaryContentViewsManager::disconnectCoordinator(ComicsView *view)
{
    if (!comicManagementCoordinator)
        return;
    for (const NamedConnection &c : coordinatorConnections)
        disconnect(view, c.signal, comicManagementCoordinator, c.slot);
}

void TessaryContentViewsManager::connectMenus(ComicsView *view)
{
    if (!libraryWindowMenus)
        return;
    for (const NamedConnection &c : menuConnections)
        connect(view, c.signal, libraryWindowMenus, c.slot, Qt::UniqueConnection);
}

void TessaryContentViewsManager::disconnectMenus(ComicsView *view)
{
    if (!libraryWindowMenus)
        return;
    for (const NamedConnection &c : menuConnections)
        disconnect(view, c.signal, libraryWindowMenus, c.slot);
}

void TessaryContentViewsManager::setComicManagementCoordinator(QObject *coordinator)
{
    if (coordinator == comicManagementCoordinator)
        return;
    disconnectCoordinator(comicsView);
    comicManagementCoordinator = coordinator;
    connectCoordinator(comicsView);
}

void TessaryContentViewsManager::setLibraryWindowMenus(QObject *menus)
{
    if (menus == libraryWindowMenus)
        return;
    disconnectMenus(comicsView);
    libraryWindowMenus = menus;
    connectMenus(comicsView);
}

void TessaryContentViewsManager::updateComicActionsForCurrentView()
{
    if (ComicModel *model = libraryWindow->comicModel())
        libraryWindow->setComicActionsDisabled(model->rowCount() == 0);
}

void TessaryContentViewsManager::updateComicActionsForSelection()
{
    ComicModel *model = libraryWindow->comicModel();
    if (!model || model->rowCount() == 0)
        return;
    LibraryWindowActions *actions = libraryWindow->actions();
    if (comicsView == grid && grid->selectionHelper()->numItemsSelected() < 1) {
        actions->setSelectedComicsActionsEnabled(false);
        return;
    }
    QModelIndexList selected;
    if (QItemSelectionModel *selection = comicsView->selectionModel())
        selected = selection->selectedRows(0);
    if (selected.isEmpty())
        selected << model->index(0, 0);
    QModelIndex current = comicsView->currentIndex();
    if (!current.isValid())
        current = selected.first();
    actions->updateActionsForCurrentComic(model, selected, current);
}
