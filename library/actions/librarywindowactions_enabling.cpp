/*
 * Turns the window's actions on and off in two ways. The disable methods switch fixed sets from
 * one flag, whatever is selected, while updateActionsForCurrentComic decides action by action from
 * the model, the selection and the current row. Both write the same QAction enabled state, so the
 * last call wins: after disableComicsActions(false) the per-comic rules hold again only once
 * updateActionsForCurrentComic has run.
 */
#include "actions/librarywindowactions.h"

#include "models/comicmodel.h"

#include <QAction>

#include <initializer_list>
#include <variant>

namespace {

void setAllEnabled(std::initializer_list<QAction *> actions, bool enabled)
{
    for (QAction *action : actions)
        action->setEnabled(enabled);
}

// A row of the library's own comics: one that can be opened in the viewer
// and whose file has a folder.
bool isLibraryComic(const ComicModel *model, const QModelIndex &current)
{
    // The checks run in this order because items().at() needs a row in range. An index from
    // another model, such as a proxy, is refused since its row would count different items; with 3
    // items, row 3 is refused too.
    if (!model || !current.isValid() || current.model() != model || current.row() >= model->items().size())
        return false;
    const ComicItem &item = model->items().at(current.row());
    return std::holds_alternative<ComicItemCase::Comic>(item)
            || std::holds_alternative<ComicItemCase::ComicInList>(item);
}

// Whether any selected row supports any of the actions; the first that does
// ends the search.
bool anySupports(const ComicModel *model, const QModelIndexList &selected, std::initializer_list<int> comicActions)
{
    if (!model)
        return false;
    // An empty selection skips the loop and gives false, which disables the action.
    for (const QModelIndex &index : selected)
        for (int comicAction : comicActions)
            if (model->supportsAction(index, comicAction))
                return true;
    return false;
}

} // namespace

// These are the same twenty actions that updateActionsForCurrentComic sets one by one; an action
// added to only one of the two would escape the other's switching.
QList<QAction *> LibraryWindowActions::selectedComicsActions() const
{
    return { openComicAction,          saveCoversToAction,
             editSelectedComicsAction, asignOrderAction,
             setAsReadAction,          setAsNonReadAction,
             setNormalAction,          setMangaAction,
             setAsWebComicAction,      setAsWesternMangaAction,
             setAsYonkomaAction,       deleteMetadataAction,
             deleteComicsAction,       openContainingFolderComicAction,
             renameComicsFilesAction,  organizeComicsFilesAction,
             resetComicRatingAction,   getInfoAction,
             addToMenuAction,          addToFavoritesAction };
}

void LibraryWindowActions::setSelectedComicsActionsEnabled(bool enabled)
{
    const QList<QAction *> actions = selectedComicsActions();
    for (QAction *action : actions)
        action->setEnabled(enabled);
}

void LibraryWindowActions::disableComicsActions(bool disabled)
{
    const bool enabled = !disabled;
    toggleFullScreenAction->setEnabled(enabled);
    setSelectedComicsActionsEnabled(enabled);
    // These three and the full screen action are not touched by updateActionsForCurrentComic, so
    // they keep the state given here.
    setAllEnabled({ selectAllComicsAction, showHideMarksAction, updateCurrentFolderAction }, enabled);
}

void LibraryWindowActions::updateActionsForCurrentComic(const ComicModel *model, const QModelIndexList &selected,
                                                        const QModelIndex &current)
{
    // Opening depends on the current row alone, so it can stay enabled while an empty selection
    // disables everything below.
    const bool comic = isLibraryComic(model, current);
    openComicAction->setEnabled(comic);
    openContainingFolderComicAction->setEnabled(comic);

    const auto follow = [&](std::initializer_list<QAction *> actions, std::initializer_list<int> comicActions) {
        setAllEnabled(actions, anySupports(model, selected, comicActions));
    };
    follow({ saveCoversToAction }, { ComicModel::SaveCovers });
    follow({ editSelectedComicsAction }, { ComicModel::EditProperties });
    follow({ asignOrderAction }, { ComicModel::AssignNumbers });
    follow({ setAsReadAction, setAsNonReadAction, resetComicRatingAction }, { ComicModel::ReadingState });
    follow({ setNormalAction, setMangaAction, setAsWebComicAction, setAsWesternMangaAction, setAsYonkomaAction },
           { ComicModel::SetType });
    follow({ deleteMetadataAction }, { ComicModel::DeleteMetadata });
    follow({ renameComicsFilesAction, organizeComicsFilesAction }, { ComicModel::ManageFiles });
    // One supported way of deleting is enough: a row that supports only RemoveFromList still
    // enables the action.
    follow({ deleteComicsAction },
           { ComicModel::RemoveFromList, ComicModel::ManageFiles, ComicModel::RemoveFromFolder });
    follow({ getInfoAction }, { ComicModel::DownloadTags });
    follow({ addToMenuAction }, { ComicModel::AddToList });
    follow({ addToFavoritesAction }, { ComicModel::AddToFavorites });
}

// Creating, opening and unpacking a library are left out, so this call does not change them.
void LibraryWindowActions::disableLibrariesActions(bool disabled)
{
    setAllEnabled({ updateLibraryAction, backupLibraryAction, restoreLibraryAction, repairLibraryDatabaseAction,
                    recoverLibraryAccessAction, repairLibraryAction, renameLibraryAction, removeLibraryAction,
                    exportComicsInfoAction, importComicsInfoAction, exportLibraryAction,
                    rescanLibraryForXMLInfoAction },
                  !disabled);
}

// updateFolderAction is switched here, but updateCurrentFolderAction belongs to
// disableComicsActions.
void LibraryWindowActions::disableFoldersActions(bool disabled)
{
    setAllEnabled({ setRootIndexAction, expandAllNodesAction, colapseAllNodesAction, openContainingFolderAction,
                    renameFilesAction, organizeFilesAction, renameFolderAction, updateFolderAction,
                    rescanXMLFromCurrentFolderAction },
                  !disabled);
}
