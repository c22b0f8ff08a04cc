/*
 * Adds, renames, moves and deletes lists, labels and folders, first in the library database and
 * then in the rows. Apart from appendReadingList(), which shows a list stored already, the
 * operations open the database in an inner block, leave the rows alone when the write fails, and
 * update the items after the block. insertIntoFolder(), relocateItem() and removeFolderChild()
 * hold the row arithmetic of the folder sections, including separator 3. readingListsById has to
 * follow the tree, so new reading lists are entered and deleted ones dropped before they are
 * freed.
 */
#include "models/readinglistmodel.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/naturalsort.h"

namespace {

// The id 0 is reserved for section roots, so the add operations treat a returned id of 0 as a
// failed insert.
std::optional<qulonglong> folderIdOf(const ListFolderItem *folder)
{
    if (!folder || folder->itemId == 0)
        return std::nullopt; // a section root stands for the top level
    return folder->itemId;
}

// Callers test this before they use connection.db(), in several places as the first half of an ||
// condition, so the write is not tried on a library that did not open.
bool opened(const OwnedConnection &connection, const char *what)
{
    if (connection.isOpen())
        return true;
    QLOG_ERROR().noquote() << QLatin1String(what) << QStringLiteral("the library database could not be opened.");
    return false;
}

} // namespace

// A list's folder pointer must be set before the call, since parent() and indexForItem() read it
// as soon as the row is shown.
void ReadingListModel::insertIntoFolder(ListFolderItem *folder, ListItem *child)
{
    auto *childFolder = dynamic_cast<ListFolderItem *>(child);
    const int position
            = childFolder ? folder->folderInsertPosition(child->name()) : folder->listInsertPosition(child->name());
    // The first row of the smart-list section brings separator 3 with it.
    const int extra = folder == smartListsRoot && folder->childCount() == 0 ? 1 : 0;
    // Worked out before the folder changes. With 3 special lists, 2 labels and no smart row, the
    // first smart list is announced as rows 7 to 8, the list and separator 3, and the reading
    // lists move from 7 to 9.
    const int first = offsetOf(folder) + position;
    beginInsertRows(indexOfFolder(folder), first, first + extra);
    if (childFolder)
        folder->insertFolder(childFolder);
    else
        folder->insertList(child);
    endInsertRows();
}

// Puts an item where its current name belongs in the folder, which may be the one it is in
// already, so renames and moves share this. Separator 3 needs no care: a move stays within one
// section, whose root holds the item or the topmost folder around it both before and after, so the
// section neither fills nor empties.
void ReadingListModel::relocateItem(ListItem *item, ListFolderItem *folder)
{
    ListFolderItem *current = folderOf(item);
    if (!current || !folder)
        return;
    auto *movedFolder = dynamic_cast<ListFolderItem *>(item);
    const int from = offsetOf(current) + current->indexOf(item);
    int to = offsetOf(folder)
            + (movedFolder ? folder->folderInsertPosition(item->name(), item)
                           : folder->listInsertPosition(item->name(), item));
    // beginMoveRows() takes the target as a position among the rows before the move, so on the way
    // down within one folder the item's own row counts too. With rows A, B, C and A renamed to Bb,
    // from is 0 and to is 1, raised to 2, which means before C, and the item ends at row 1. Equal
    // numbers mean it stays, a move Qt would refuse.
    bool moves = true;
    if (folder == current) {
        if (to == from)
            moves = false;
        else if (from < to)
            to += 1;
    }
    if (moves) {
        if (!beginMoveRows(indexOfFolder(current), from, from, indexOfFolder(folder), to)) {
            QLOG_ERROR() << "A list row could not be moved:" << item->name();
            return;
        }
        // Taken out first, so that the insertion below sees the target without the item even when
        // both folders are the same.
        current->removeChild(item);
        if (movedFolder) {
            movedFolder->parentId = folderIdOf(folder);
            folder->insertFolder(movedFolder);
        } else {
            if (auto *smartList = dynamic_cast<SmartListItem *>(item)) {
                smartList->folderId = folderIdOf(folder);
                smartList->folder = folder;
            } else if (auto *list = dynamic_cast<ReadingListItem *>(item)) {
                list->folderId = folderIdOf(folder);
                list->folder = folder;
            }
            folder->insertList(item);
        }
        endMoveRows();
    }
    // Sent even when the row stayed, because the name or query may have changed. The index is
    // looked up only now, as the row may be new.
    const QModelIndex moved = indexForItem(item);
    emit dataChanged(moved, moved);
}

void ReadingListModel::addReadingList(const QString &name, const QModelIndex &parent)
{
    if (!readingListsRoot)
        return;
    ListFolderItem *folder = folderItemFor(ListFolderKind::ReadingList, parent);
    quint64 id = 0;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to add a reading list:"))
            return;
        id = DBHelper::insertReadingList(name, std::nullopt, 0, connection.db());
        if (id == 0)
            return;
        // The list is stored at the top level first and moved in a second step. If that step fails
        // the list still exists, so it is shown where the database has it. The leading 0 marks a
        // reading list, 1 a smart list.
        if (folder != readingListsRoot && !DBHelper::moveListToFolder(0, id, folder->itemId, connection.db()))
            folder = readingListsRoot;
    }
    ReadingList row;
    row.id = id;
    row.name = name;
    row.folderId = folderIdOf(folder);
    auto *list = new ReadingListItem(row, rootItem);
    list->folder = folder;
    insertIntoFolder(folder, list);
    readingListsById.insert(id, list);
}

void ReadingListModel::addReadingListAt(const QString &name, const QModelIndex &listIndex)
{
    auto *parentList = dynamic_cast<ReadingListItem *>(itemOf(listIndex));
    if (!parentList)
        return;
    // The count is the new list's row, but its ordering can be higher. If the middle one of the
    // orderings 0, 1, 2 was deleted and the others kept 0 and 2, the count is 2 and the ordering
    // max(2, 2 + 1) = 3; the count alone would tie with the last list.
    const int count = static_cast<int>(parentList->childLists.size());
    // After the last nested list even where a failed renumbering left gaps.
    const int ordering = count == 0 ? 0 : std::max(count, parentList->childLists.last()->ordering + 1);
    quint64 id = 0;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to add a reading list:"))
            return;
        id = DBHelper::insertReadingList(name, parentList->itemId, ordering, connection.db());
    }
    if (id == 0)
        return;
    ReadingList row;
    row.id = id;
    row.name = name;
    row.parentId = parentList->itemId;
    row.ordering = ordering;
    auto *list = new ReadingListItem(row, parentList);
    // rowCount() gives children to column 0 only, so the parent index is brought there.
    beginInsertRows(listIndex.siblingAtColumn(0), count, count);
    parentList->appendChild(list);
    readingListsById.insert(id, list);
    endInsertRows();
}

void ReadingListModel::appendReadingList(ReadingListId id, const QString &name)
{
    if (!readingListsRoot)
        return;
    // A second item with the same id would push the first out of readingListsById, and the two
    // could not be told apart by id.
    if (!id.isValid() || readingListsById.contains(id.value)) {
        QLOG_WARN() << "A reading list that is shown already or has no id is not added again:" << id.value;
        return;
    }
    ReadingList row;
    row.id = id.value;
    row.name = name;
    auto *list = new ReadingListItem(row, rootItem);
    list->folder = readingListsRoot;
    insertIntoFolder(readingListsRoot, list);
    readingListsById.insert(id.value, list);
}

QModelIndex ReadingListModel::addSmartList(const QString &name, const QString &query, const QModelIndex &parent)
{
    if (!smartListsRoot)
        return {};
    ListFolderItem *folder = folderItemFor(ListFolderKind::SmartList, parent);
    std::optional<quint64> id;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to add a smart list:"))
            return {};
        id = DBHelper::insertSmartList(name, query, connection.db());
        // An empty optional and the id 0 both count as failure, so no move is tried for them. As
        // in addReadingList(), a failed move leaves the list at the top level.
        if (id && *id != 0 && folder != smartListsRoot
            && !DBHelper::moveListToFolder(1, *id, folder->itemId, connection.db()))
            folder = smartListsRoot;
    }
    if (!id || *id == 0)
        return {};
    SmartList row;
    row.id = *id;
    row.name = name;
    row.query = query;
    row.folderId = folderIdOf(folder);
    auto *smartList = new SmartListItem(row);
    smartList->folder = folder;
    insertIntoFolder(folder, smartList);
    return indexForItem(smartList);
}

QModelIndex ReadingListModel::addListFolder(ListFolderKind kind, const QModelIndex &parent, const QString &name)
{
    ListFolderItem *parentFolder = folderItemFor(kind, parent);
    if (!parentFolder)
        return {};
    std::optional<ListFolderId> id;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to add a list folder:"))
            return {};
        // The parent goes into the same insert, so unlike with lists there is no second step that
        // can fail on its own.
        id = DBHelper::insertListFolder(kind, folderIdOf(parentFolder), name, connection.db());
    }
    if (!id || id->id == 0)
        return {};
    ListFolder row;
    row.id = *id;
    row.parentId = folderIdOf(parentFolder);
    row.name = name;
    auto *folder = new ListFolderItem(row);
    insertIntoFolder(parentFolder, folder);
    return indexForItem(folder);
}

// Skips the lower colour values, then the smaller names of the same colour. With (1, A), (1, C),
// (3, B), a new (1, B) passes A, stops at C and gets position 1. A label with an equal name goes
// before the one already there. A renamed label may stand out of order, and the walk stops at the
// first name that is not smaller.
int ReadingListModel::labelInsertPosition(const LabelItem *label) const
{
    qsizetype position = 0;
    while (position < labels.size() && labels.at(position)->ordering < label->ordering)
        ++position;
    while (position < labels.size() && labels.at(position)->ordering == label->ordering
           && naturalCompare(labels.at(position)->name(), label->name()) < 0)
        ++position;
    return static_cast<int>(position);
}

// Finds the position again by itself. It matches the row createLabel() has just announced because
// labels does not change in between.
int ReadingListModel::addNewLabel(LabelItem *label)
{
    const int position = labelInsertPosition(label);
    if (position < labels.size())
        QLOG_DEBUG() << "Inserting label at" << position << "-" << label->name();
    else
        QLOG_DEBUG() << "Inserting label at the end" << label->name();
    labels.insert(position, label);
    return position;
}

void ReadingListModel::createLabel(const QString &name, Tessary::LabelColors color)
{
    if (!readingListsRoot)
        return;
    quint64 id = 0;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to add a label:"))
            return;
        id = DBHelper::insertLabel(name, color, connection.db());
    }
    if (id == 0)
        return;
    auto *label = new LabelItem(id, name, labelColorName(color), static_cast<int>(color));
    // The 1 is separator 1: with 3 special lists, position 1 is row 5.
    const int row = static_cast<int>(specialLists.size()) + 1 + labelInsertPosition(label);
    beginInsertRows(QModelIndex(), row, row);
    addNewLabel(label);
    endInsertRows();
}

// An item keeps its old name until the database has taken the new one. Nested lists are ordered by
// number, so a repaint is enough; top-level lists and folders are placed by name, so
// relocateItem() finds the new row and sends dataChanged itself.
void ReadingListModel::rename(const QModelIndex &index, const QString &name)
{
    if (!isEditable(index))
        return;
    ListItem *item = itemOf(index);
    if (auto *list = dynamic_cast<ReadingListItem *>(item)) {
        {
            OwnedConnection connection(libraryDataPath);
            if (!opened(connection, "Unable to rename a reading list:")
                || !DBHelper::renameReadingList(list->itemId, name, connection.db()))
                return;
        }
        list->itemName = name;
        if (list->parentItem != rootItem) {
            const QModelIndex shown = indexForItem(list);
            emit dataChanged(shown, shown);
        } else {
            relocateItem(list, list->folder);
        }
    } else if (auto *label = dynamic_cast<LabelItem *>(item)) {
        {
            OwnedConnection connection(libraryDataPath);
            if (!opened(connection, "Unable to rename a label:")
                || !DBHelper::renameLabel(label->itemId, name, connection.db()))
                return;
        }
        label->itemName = name;
        const QModelIndex shown = indexForItem(label);
        emit dataChanged(shown, shown);
    } else if (auto *folder = dynamic_cast<ListFolderItem *>(item)) {
        {
            OwnedConnection connection(libraryDataPath);
            if (!opened(connection, "Unable to rename a list folder:")
                || !DBHelper::renameListFolder({ folder->kind, folder->itemId }, name, connection.db()))
                return;
        }
        folder->itemName = name;
        relocateItem(folder, folder->parentFolder);
    }
    // A smart list is renamed with its query through editSmartList.
}

bool ReadingListModel::editSmartList(const QModelIndex &index, const QString &name, const QString &query)
{
    auto *smartList = dynamic_cast<SmartListItem *>(itemOf(index));
    if (!smartList)
        return false;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to update a smart list:")
            || !DBHelper::updateSmartList(smartList->itemId, name, query, connection.db()))
            return false;
    }
    smartList->itemName = name;
    smartList->query = query;
    // If the name is unchanged the row stays, and this just sends dataChanged for the new query.
    relocateItem(smartList, smartList->folder);
    return true;
}

bool ReadingListModel::storeSublistOrder(const QList<ReadingListItem *> &order, QSqlDatabase &db)
{
    QList<quint64> ids;
    ids.reserve(order.size());
    for (const ReadingListItem *list : order)
        ids.append(list->itemId);
    return DBHelper::reasignOrderToSublists(ids, db);
}

// Frees the tree below a list but not the list itself. The id is read before the delete, and
// clearing childLists keeps the list from holding freed pointers.
void ReadingListModel::forgetNestedLists(ReadingListItem *list)
{
    for (ReadingListItem *child : std::as_const(list->childLists)) {
        forgetNestedLists(child);
        readingListsById.remove(child->itemId);
        delete child;
    }
    list->childLists.clear();
}

// Drops the map entries of the reading lists in and below the item while it can still be walked.
// Nested lists are deleted on the way; the item itself, and the folders and lists it holds, are
// left to the delete in removeFolderChild().
void ReadingListModel::forgetReadingLists(ListItem *item)
{
    if (auto *list = dynamic_cast<ReadingListItem *>(item)) {
        forgetNestedLists(list);
        readingListsById.remove(list->itemId);
    } else if (auto *folder = dynamic_cast<ListFolderItem *>(item)) {
        for (ListFolderItem *child : std::as_const(folder->childFolders))
            forgetReadingLists(child);
        for (ListItem *child : std::as_const(folder->lists))
            forgetReadingLists(child);
    }
}

// The item must sit in a folder or section root, as the folder is used without a check. The delete
// comes after endRemoveRows(), when the rows that led to the item are gone.
void ReadingListModel::removeFolderChild(ListItem *item)
{
    ListFolderItem *folder = folderOf(item);
    // Worked out while the item is still in place. With 3 special lists, 2 labels and one smart
    // row, rows 7 and 8 go together and the reading lists move up from 9 to 7.
    const int first = offsetOf(folder) + folder->indexOf(item);
    // The last row of the smart-list section takes separator 3 with it.
    const int last = first + (folder == smartListsRoot && folder->childCount() == 1 ? 1 : 0);
    beginRemoveRows(indexOfFolder(folder), first, last);
    folder->removeChild(item);
    endRemoveRows();
    forgetReadingLists(item);
    delete item; // a folder takes its folders and lists with it
}

// Works in three stages: the database delete with the renumbering of the siblings over one
// connection, then the cover files, then the rows. A failed delete ends it before the second
// stage.
void ReadingListModel::deleteItem(const QModelIndex &index)
{
    if (!isEditable(index))
        return;
    ListItem *item = itemOf(index);
    auto *list = dynamic_cast<ReadingListItem *>(item);
    const bool nested = list && list->parentItem != rootItem;
    QList<ReadingListItem *> siblingsLeft;
    bool removed = false;
    bool renumbered = false;
    QList<QString> coverKeys;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to delete a list:"))
            return;
        QSqlDatabase &db = connection.db();
        RemovalResult result;
        // For a smart list the call reports plain success. The other removals return cover keys,
        // where an empty optional means failure but an empty list of keys is a success.
        if (auto *smartList = dynamic_cast<SmartListItem *>(item)) {
            removed = DBHelper::removeSmartList(smartList->itemId, db);
        } else {
            if (list)
                result = DBHelper::removeListFromDB(list->itemId, db);
            else if (auto *label = dynamic_cast<LabelItem *>(item))
                result = DBHelper::removeLabelFromDB(label->itemId, db);
            else if (auto *folder = dynamic_cast<ListFolderItem *>(item))
                result = DBHelper::removeListFolder({ folder->kind, folder->itemId }, db);
            removed = result.has_value();
            if (result)
                coverKeys = *result;
        }
        if (removed && nested) {
            // A copy is shortened, so the tree is still whole when the row removal is announced
            // further down.
            siblingsLeft = list->parentItem->childLists;
            siblingsLeft.removeOne(list);
            // The list is gone either way; a failed renumbering only leaves
            // a gap in the stored orderings, which keep their order.
            renumbered = storeSublistOrder(siblingsLeft, db);
        }
    }
    if (!removed)
        return;
    if (!coverKeys.isEmpty())
        DBHelper::removePlaceholderCovers(libraryDataPath, coverKeys);

    if (auto *label = dynamic_cast<LabelItem *>(item)) {
        // Nothing in the model has changed yet, so the caller's index still gives the label's row.
        const int row = index.row();
        beginRemoveRows(QModelIndex(), row, row);
        labels.removeOne(label);
        endRemoveRows();
        delete label;
    } else if (nested) {
        ReadingListItem *parentList = list->parentItem;
        // Read before removeChild(), after which the list has no place among its siblings.
        const int row = list->row();
        beginRemoveRows(indexForItem(parentList), row, row);
        parentList->removeChild(list);
        // The orderings in memory change only when the stored ones did, so addReadingListAt() goes
        // on from the values the database holds.
        if (renumbered) {
            for (qsizetype i = 0; i < parentList->childLists.size(); ++i)
                parentList->childLists.at(i)->ordering = static_cast<int>(i);
        }
        endRemoveRows();
        forgetNestedLists(list);
        readingListsById.remove(list->itemId);
        delete list;
    } else {
        removeFolderChild(item);
    }
}

// Items that no folder shows cannot move: labels, special lists, nested reading lists. The folder
// an item is in already is refused too, since nothing would change.
bool ReadingListModel::mayMoveInto(const ListItem *item, const ListFolderItem *folder) const
{
    const ListFolderItem *current = folderOf(item);
    if (!current || !folder || folder == current || folder->kind != current->kind)
        return false;
    // Walks from the target up to its section root. With folder B inside folder A, moving A into B
    // meets A on the way and is refused, as it would cut both off from the tree.
    for (const ListFolderItem *above = folder; above; above = above->parentFolder) {
        if (above == item)
            return false;
    }
    return true;
}

bool ReadingListModel::moveItem(ListItem *item, ListFolderItem *folder)
{
    // Checked before the write, so that a move into the item's own subtree is never stored.
    if (!mayMoveInto(item, folder))
        return false;
    bool stored = false;
    {
        OwnedConnection connection(libraryDataPath);
        if (!opened(connection, "Unable to move a list:"))
            return false;
        if (auto *movedFolder = dynamic_cast<ListFolderItem *>(item))
            stored = DBHelper::moveListFolder({ movedFolder->kind, movedFolder->itemId }, folderIdOf(folder),
                                              connection.db());
        else
            stored = DBHelper::moveListToFolder(dynamic_cast<SmartListItem *>(item) ? 1 : 0, item->id(),
                                                folderIdOf(folder), connection.db());
    }
    if (!stored)
        return false;
    // The item must still point to its old folder here, because relocateItem() finds the source
    // row through it.
    relocateItem(item, folder);
    return true;
}

// With an invalid folder index, an item already at the top level gives false, because the root is
// the folder it is in.
bool ReadingListModel::canMoveToFolder(const QModelIndex &itemIndex, const QModelIndex &folderIndex) const
{
    const std::optional<ListFolderKind> kind = listFolderKindFor(itemIndex);
    if (!kind)
        return false;
    const ListFolderItem *folder = sectionRoot(*kind);
    // A valid index that is no folder of the kind is refused, unlike in folderItemFor(), which
    // falls back to the root.
    if (folderIndex.isValid()) {
        const auto *chosen = dynamic_cast<const ListFolderItem *>(itemOf(folderIndex));
        if (!chosen || chosen->kind != *kind)
            return false;
        folder = chosen;
    }
    return mayMoveInto(itemOf(itemIndex), folder);
}
