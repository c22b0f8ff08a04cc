// The menu of the comics views (table, grid and information view), with its
// "Set type" and "Add to..." submenus.

#include "menus/librarywindowmenus.h"

#include "actions/librarywindowactions.h"
#include "comic_management/comicmanagementcoordinator.h"
#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "menus/filetypeactions.h"
#include "models/comicmodel.h"
#include "models/readinglistmodel.h"

#include <QAction>
#include <QMenu>

void LibraryWindowMenus::showComicsViewContextMenu(QPoint point)
{
    showComicsContextMenu(point, true);
}

void LibraryWindowMenus::showComicsItemContextMenu(QPoint point)
{
    showComicsContextMenu(point, false);
}

// Fills the menu from top to bottom and shows it with popup(), which returns at once. The menu
// therefore cannot be a local variable, and the lambdas capture pointers and ids by value, since
// they run after this function has returned.
void LibraryWindowMenus::showComicsContextMenu(QPoint point, bool viewRequest)
{
    const QModelIndexList selected = m_selectedComics();
    const LibraryWindowActions &a = *m_actions;
    ComicManagementCoordinator *coordinator = m_comicCoordinator;

    QMenu *menu = m_popupMenus.create(tr("Comics menu"));

    auto *typeMenu = new QMenu(tr("Set type"), menu);
    const FileTypeActions typeActions = createTypeActions(typeMenu);
    // With the menu as context, these connections end when it is destroyed.
    connectTypeActions(typeActions, menu,
                       [coordinator](Tessary::FileType type) { coordinator->setSelectedComicsType(type); });
    // A single comic shows its own type: a role value of 2 checks the third entry, and a value
    // that is no number reads as 0, the first. With none or several selected there is no one type
    // to show, and -1 leaves all entries unchecked.
    if (selected.size() == 1)
        checkTypeAction(typeActions, Tessary::FileType(selected.first().data(ComicModel::TypeRole).toInt()));
    else
        checkTypeAction(typeActions, Tessary::FileType(-1));

    // Mode and source are read now and kept by value, so the tracking entry stays with the folder
    // or list the menu was opened on, even if the view shows another one by the time it is chosen.
    const ComicModel *comics = coordinator->comicModel();
    const ComicModel::Mode mode = comics->mode();
    const qulonglong sourceId = comics->sourceId();

    menu->addAction(a.openComicAction);
    menu->addAction(a.saveCoversToAction);
    menu->addSeparator();
    menu->addAction(a.openContainingFolderComicAction);
    menu->addAction(a.updateCurrentFolderAction);
    menu->addSeparator();
    menu->addAction(a.editSelectedComicsAction);
    menu->addAction(a.getInfoAction);
    if (coordinator->canMatchSelectedToLibraryComic()) {
        QAction *match = menu->addAction(tr("Match to library comic..."));
        // Queued, so that the matching starts from the event loop after the menu has dealt with
        // the click, not in the middle of it.
        connect(match, &QAction::triggered, coordinator, &ComicManagementCoordinator::matchSelectedToLibraryComic,
                Qt::QueuedConnection);
    }
    menu->addAction(a.asignOrderAction);
    // The source id is a folder's id in one mode and a reading list's in the other, hence two
    // different calls behind the same text. Other modes get no such entry.
    if (mode == ComicModel::Folder) {
        QAction *track = menu->addAction(tr("Track missing issues..."));
        connect(
                track, &QAction::triggered, coordinator,
                [coordinator, sourceId] { coordinator->trackMissingIssues(sourceId); }, Qt::QueuedConnection);
    } else if (mode == ComicModel::ReadingList) {
        QAction *track = menu->addAction(tr("Track missing issues..."));
        connect(
                track, &QAction::triggered, coordinator,
                [coordinator, sourceId] { coordinator->trackMissingIssuesInReadingList(sourceId); },
                Qt::QueuedConnection);
    }
    menu->addSeparator();
    menu->addAction(a.renameComicsFilesAction);
    menu->addAction(a.organizeComicsFilesAction);
    menu->addSeparator();
    menu->addAction(a.selectAllComicsAction);
    menu->addSeparator();
    menu->addAction(a.setAsReadAction);
    menu->addAction(a.setAsNonReadAction);
    menu->addSeparator();
    // addMenu() does not take ownership; the submenu is freed because this menu was made its
    // parent.
    menu->addMenu(typeMenu);
    menu->addSeparator();
    menu->addAction(a.resetComicRatingAction);
    menu->addSeparator();
    menu->addAction(a.deleteMetadataAction);
    // Asked once, while the menu is built, so the entry does not come or go while it is open.
    if (coordinator->selectedComicsHaveCustomCover()) {
        QAction *resetCover = menu->addAction(tr("Delete custom cover"));
        connect(resetCover, &QAction::triggered, menu, [coordinator] { coordinator->resetSelectedCustomCovers(); });
    }
    menu->addSeparator();
    menu->addAction(a.deleteComicsAction);
    menu->addSeparator();
    // The action is shared and outlives this menu, whereas the submenu is this menu's child and
    // goes with it. Each request therefore gives the action a new submenu.
    a.addToMenuAction->setMenu(createAddToMenu(menu));
    menu->addAction(a.addToMenuAction);
    if (viewRequest) {
        menu->addSeparator();
        menu->addAction(a.toggleFullScreenAction);
    }

    // The point is relative to the comics view, so it is mapped through the view that is current
    // now.
    menu->popup(m_viewsManager->comicsView()->mapToGlobal(point));
}

QMenu *LibraryWindowMenus::createAddToMenu(QMenu *parent)
{
    // Needs no title: the entry's text comes from addToMenuAction, to which the caller attaches
    // the submenu.
    auto *addTo = new QMenu(parent);
    addTo->addAction(m_actions->addToFavoritesAction);
    bool first = true;
    ComicManagementCoordinator *coordinator = m_comicCoordinator;
    // The labels are the lists model's top-level rows of their type, in the
    // order the side bar shows them.
    for (int row = 0; row < m_listsModel->rowCount(); ++row) {
        const QModelIndex index = m_listsModel->index(row, 0);
        if (index.data(ReadingListModel::TypeListsRole).toInt() != ReadingListModel::LabelType)
            continue;
        // The separator waits for the first label, so a library without labels gets no trailing
        // line. For the rows other, label, label it is added once, at the second row.
        if (first)
            addTo->addSeparator();
        first = false;
        // The id is captured rather than the index, because a plain model index may no longer be
        // valid if the lists change while the menu is open.
        const qulonglong labelId = index.data(ReadingListModel::IDRole).toULongLong();
        QAction *label = addTo->addAction(index.data(Qt::DecorationRole).value<QIcon>(),
                                          index.data(Qt::DisplayRole).toString());
        connect(label, &QAction::triggered, coordinator,
                [coordinator, labelId] { coordinator->addSelectedComicsToLabel(labelId); });
    }
    return addTo;
}
