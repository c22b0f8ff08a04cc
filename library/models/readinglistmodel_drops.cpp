/*
 * Works out where something dragged over the lists tree may land, and carries out the drop. The
 * view asks canDropMimeData while hovering and calls dropMimeData on release; for list rows both
 * go through siblingDropTarget or folderDropTarget, so they agree on the target. A dragged list
 * row is looked at before comic ids: what isReadingList accepts changes place among its siblings,
 * other rows move into a folder. Comics are not stored here but passed on by signals, with the
 * receiving list chosen by comicDropTarget.
 */
#include "models/readinglistmodel.h"

#include "db/ownedconnection.h"
#include "gui/widgets/comicmimedata.h"
#include "log/logger.h"
#include "models/listrowmimedata.h"

#include <QMimeData>

// Qt gives row -1 for a drop onto parent itself; with an invalid parent that is the empty area,
// which yields no candidates. For a line between rows both neighbours are tried, the lower one
// first. With three rows, a drop at row 3 gives only row 2 and one at row 0 gives only row 0,
// since index() is invalid outside the range.
QModelIndexList ReadingListModel::dropCandidates(int row, const QModelIndex &parent) const
{
    QModelIndexList candidates;
    if (row == -1) {
        if (parent.isValid())
            candidates.append(parent);
        return candidates;
    }
    // The rows below and above the drop line.
    for (const int candidateRow : { row, row - 1 }) {
        const QModelIndex candidate = index(candidateRow, 0, parent);
        if (candidate.isValid())
            candidates.append(candidate);
    }
    return candidates;
}

// The payload carries a type and an id, not a pointer, so the item is looked up in the tree as it
// stands now. Callers must expect null.
ListItem *ReadingListModel::draggedItem(const QMimeData *data) const
{
    const std::optional<ListRow> row = mimeDataToListRow(data);
    if (!row)
        return nullptr;
    return itemOf(indexOf(row->type, row->id));
}

// Takes the first candidate under the same parent list as dragged, which moveSublist relies on.
// The dragged list is no target for itself, so when it lies on one side of the drop line the other
// side is tried.
ReadingListItem *ReadingListModel::siblingDropTarget(const ReadingListItem *dragged, int row,
                                                     const QModelIndex &parent) const
{
    for (const QModelIndex &candidate : dropCandidates(row, parent)) {
        auto *list = dynamic_cast<ReadingListItem *>(itemOf(candidate));
        if (list && list != dragged && list->parentItem == dragged->parentItem)
            return list;
    }
    return nullptr;
}

ListFolderItem *ReadingListModel::folderDropTarget(const ListItem *dragged, int row, const QModelIndex &parent) const
{
    // The empty area stands for the top level of the dragged item's own section.
    if (row == -1 && !parent.isValid()) {
        const std::optional<ListFolderKind> kind = listFolderKindFor(indexForItem(dragged));
        ListFolderItem *root = kind ? sectionRoot(*kind) : nullptr;
        return mayMoveInto(dragged, root) ? root : nullptr;
    }
    for (const QModelIndex &candidate : dropCandidates(row, parent)) {
        ListItem *item = itemOf(candidate);
        auto *folder = dynamic_cast<ListFolderItem *>(item);
        // Stays null for a label or a nested reading list, and mayMoveInto is then called with
        // that null.
        ListFolderItem *target = nullptr;
        if (row == -1 && folder) {
            target = folder; // dropped onto the folder
        } else {
            const auto *list = dynamic_cast<const ReadingListItem *>(item);
            const bool topLevelList = list && list->parentItem == rootItem;
            if (folder || topLevelList || dynamic_cast<const SmartListItem *>(item))
                target = folderOf(item); // dropped beside it: into the folder that shows it
        }
        if (mayMoveInto(dragged, target))
            return target;
    }
    return nullptr;
}

// Puts dragged at the row target has now; both must be children of the same list. The new order is
// stored before the tree changes, so a failed write leaves the model and its views as they were.
bool ReadingListModel::moveSublist(ReadingListItem *dragged, ReadingListItem *target)
{
    ReadingListItem *parentList = dragged->parentItem;
    const int from = dragged->row();
    const int to = target->row();
    QList<ReadingListItem *> order = parentList->childLists;
    // With A B C D, A dropped on C has from 0 and to 2: the removal leaves B C D and the insert
    // gives B C A D. D dropped on B, from 3 to 1, gives A D B C.
    order.removeAt(from);
    order.insert(to, dragged);
    {
        OwnedConnection connection(libraryDataPath);
        if (!connection.isOpen() || !storeSublistOrder(order, connection.db()))
            return false;
    }
    const QModelIndex parentIndex = indexForItem(parentList);
    // beginMoveRows counts the destination with the moved row still in place, so a downward move
    // needs one more: A onto C passes 3, D onto B passes 1.
    if (!beginMoveRows(parentIndex, from, from, parentIndex, to + (from < to ? 1 : 0)))
        return false;
    parentList->childLists = order;
    endMoveRows();
    for (qsizetype i = 0; i < order.size(); ++i)
        order.at(i)->ordering = static_cast<int>(i);
    return true;
}

// Favorites is the one special list that takes comics, as Reading and Recent are not stored;
// folders and smart lists refuse too. A negative column is raised to 0 because index() would be
// invalid with it.
ListItem *ReadingListModel::comicDropTarget(int row, int column, const QModelIndex &parent) const
{
    const QModelIndex target = row == -1 ? parent : index(row, std::max(column, 0), parent);
    ListItem *item = itemOf(target);
    if (auto *special = dynamic_cast<SpecialListItem *>(item))
        return special->itemId == Favorites ? item : nullptr;
    if (dynamic_cast<LabelItem *>(item) || dynamic_cast<ReadingListItem *>(item))
        return item;
    return nullptr;
}

bool ReadingListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                       const QModelIndex &parent) const
{
    Q_UNUSED(action)
    QLOG_DEBUG() << "trying to drop into row = " << row << "column column = " << column << "parent" << parent;
    if (!data)
        return false;
    if (data->hasFormat(listRowMimeType)) {
        ListItem *dragged = draggedItem(data);
        if (!dragged)
            return false;
        // This test is what allows the static_cast below.
        if (isReadingList(indexForItem(dragged)))
            return siblingDropTarget(static_cast<ReadingListItem *>(dragged), row, parent) != nullptr;
        return folderDropTarget(dragged, row, parent) != nullptr;
    }
    // Comics go onto a row the view points at, never between rows.
    if (row == -1 || !data->hasFormat(comicIdsMimeType))
        return false;
    return comicDropTarget(row, column, parent) != nullptr;
}

bool ReadingListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    Q_UNUSED(action)
    QLOG_DEBUG() << "drop mimedata into row = " << row << " column = " << column << "parent" << parent;
    if (!data)
        return false;
    if (data->hasFormat(listRowMimeType)) {
        ListItem *dragged = draggedItem(data);
        if (!dragged)
            return false;
        if (isReadingList(indexForItem(dragged))) {
            auto *list = static_cast<ReadingListItem *>(dragged);
            ReadingListItem *target = siblingDropTarget(list, row, parent);
            return target && moveSublist(list, target);
        }
        ListFolderItem *folder = folderDropTarget(dragged, row, parent);
        return folder && moveItem(dragged, folder);
    }
    if (!data->hasFormat(comicIdsMimeType))
        return false;
    const QList<quint64> comicIds = mimeDataToComicIds(data);
    QLOG_DEBUG() << "dropped : " << comicIds;
    ListItem *target = comicDropTarget(row, column, parent);
    if (!target)
        return false;
    // Favorites is the only special list comicDropTarget returns, so its id needs no further test.
    if (dynamic_cast<SpecialListItem *>(target)) {
        if (comicIds.isEmpty())
            return false;
        QLOG_DEBUG() << "-------addComicsToFavorites : " << comicIds << " to " << target->id();
        emit addComicsToFavorites(comicIds);
        return true;
    }
    // Labels and reading lists take ComicRowId values where Favorites takes plain ids, so the
    // payload is read again in that form.
    const QList<ComicRowId> rows = mimeDataToComicRows(data);
    if (rows.isEmpty())
        return false;
    if (dynamic_cast<LabelItem *>(target))
        emit addComicsToLabel(rows, target->id());
    else
        emit addComicsToReadingList(rows, target->id());
    return true;
}
