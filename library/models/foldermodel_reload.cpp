#include "models/foldermodel.h"

#include "util/naturalsort.h"

void FolderModel::reload()
{
    if (!m_rootItem)
        return;
    const FolderTree fresh = loadFolderTree(m_libraryDataPath);
    if (!fresh.root) {
        // The database could not be read: what is shown stays until it can.
        return;
    }
    m_rootItem->folder = fresh.root->folder;
    mergeChildren(QModelIndex(), m_rootItem, fresh.root, fresh.itemsById);
    // What the merge did not move into the shown tree goes with the fresh root.
    delete fresh.root;
}

void FolderModel::addToMap(FolderItem *subtree)
{
    m_itemsById.insert(subtree->folder.id, subtree);
    for (FolderItem *child : std::as_const(subtree->children))
        addToMap(child);
}

void FolderModel::removeFromMap(FolderItem *subtree)
{
    // A folder that moved or was renamed may already be in the map with its
    // fresh node, inserted before the shown one was removed.
    const auto found = m_itemsById.constFind(subtree->folder.id);
    if (found != m_itemsById.cend() && found.value() == subtree)
        m_itemsById.erase(found);
    for (FolderItem *child : std::as_const(subtree->children))
        removeFromMap(child);
}

void FolderModel::insertFreshChild(const QModelIndex &parent, FolderItem *shown, int row, FolderItem *fresh,
                                   int freshRow)
{
    beginInsertRows(parent, row, row);
    FolderItem *moved = fresh->takeChild(freshRow);
    shown->insertChild(row, moved);
    addToMap(moved);
    endInsertRows();
}

void FolderModel::removeShownChild(const QModelIndex &parent, FolderItem *shown, int row)
{
    beginRemoveRows(parent, row, row);
    FolderItem *gone = shown->takeChild(row);
    removeFromMap(gone);
    delete gone;
    endRemoveRows();
}

// Both children lists are in the same name order, so one walk over them
// tells kept, vanished and new folders apart. A shown folder whose id the
// fresh tree lacks has vanished whatever its name; telling it by the name
// alone would, among equal names ("B" and "b"), re-insert the siblings after
// it rather than remove it.
void FolderModel::mergeChildren(const QModelIndex &parent, FolderItem *shown, FolderItem *fresh,
                                const QMap<qulonglong, FolderItem *> &freshIds)
{
    int row = 0;
    // Fresh children that become shown ones are taken out of the fresh list,
    // so the next fresh child is always at freshRow.
    int freshRow = 0;
    while (row < shown->childCount() && freshRow < fresh->childCount()) {
        FolderItem *shownChild = shown->child(row);
        FolderItem *freshChild = fresh->child(freshRow);
        if (shownChild->folder.id == freshChild->folder.id) {
            const QModelIndex childIndex = index(row, 0, parent);
            if (!(shownChild->folder == freshChild->folder)) {
                shownChild->folder = freshChild->folder;
                emit dataChanged(childIndex, childIndex);
            }
            mergeChildren(childIndex, shownChild, freshChild, freshIds);
            ++row;
            ++freshRow;
        } else if (!freshIds.contains(shownChild->folder.id)
                   || naturalCompare(shownChild->folder.name, freshChild->folder.name) < 0) {
            removeShownChild(parent, shown, row);
        } else {
            insertFreshChild(parent, shown, row, fresh, freshRow);
            ++row;
        }
    }
    while (freshRow < fresh->childCount()) {
        insertFreshChild(parent, shown, row, fresh, freshRow);
        ++row;
    }
    while (row < shown->childCount())
        removeShownChild(parent, shown, row);
}
