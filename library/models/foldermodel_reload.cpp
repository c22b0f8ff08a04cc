#include "models/foldermodel.h"

#include <QHash>
#include <QSet>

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
    mergeChildren(QModelIndex(), m_rootItem, fresh.root);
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

void FolderModel::moveShownChild(const QModelIndex &parent, FolderItem *shown, int from, int to)
{
    // Qt names the destination by the row the child lands in front of.
    beginMoveRows(parent, from, from, parent, to > from ? to + 1 : to);
    shown->insertChild(to, shown->takeChild(from));
    endMoveRows();
}

// Both children lists are in the same name order, so one walk over them
// tells kept, vanished and new folders apart, by id: among equal names ("B"
// and "b") a name would re-insert the siblings after a vanished folder. A
// folder renamed in its parent is moved to its new place rather than removed
// and inserted again, so that what holds on to it (the tree's current item
// and selection, its expansion, the folder shown) stays on it.
void FolderModel::mergeChildren(const QModelIndex &parent, FolderItem *shown, FolderItem *fresh)
{
    QHash<qulonglong, int> freshOrder;
    for (int i = 0; i < fresh->childCount(); ++i)
        freshOrder.insert(fresh->child(i)->folder.id, i);
    QSet<qulonglong> shownHere;
    for (const FolderItem *child : std::as_const(shown->children))
        shownHere.insert(child->folder.id);

    int row = 0;
    // Fresh children that become shown ones are taken out of the fresh list,
    // so the next fresh child is always at freshRow.
    int freshRow = 0;
    while (row < shown->childCount() && freshRow < fresh->childCount()) {
        FolderItem *shownChild = shown->child(row);
        FolderItem *freshChild = fresh->child(freshRow);
        const qulonglong shownId = shownChild->folder.id;
        if (shownId == freshChild->folder.id) {
            const QModelIndex childIndex = index(row, 0, parent);
            if (!(shownChild->folder == freshChild->folder)) {
                shownChild->folder = freshChild->folder;
                emit dataChanged(childIndex, childIndex);
            }
            mergeChildren(childIndex, shownChild, freshChild);
            ++row;
            ++freshRow;
        } else if (!freshOrder.contains(shownId)) {
            removeShownChild(parent, shown, row);
        } else if (!shownHere.contains(freshChild->folder.id)) {
            insertFreshChild(parent, shown, row, fresh, freshRow);
            ++row;
        } else {
            // Both stay in this parent, so one of them was renamed. Moving
            // the shown one down when it passes siblings, else bringing the
            // fresh one's counterpart up, takes one move for one rename.
            const int shownOrder = freshOrder.value(shownId);
            int target = row + 1;
            while (target < shown->childCount() && freshOrder.value(shown->child(target)->folder.id, -1) < shownOrder)
                ++target;
            if (target > row + 1) {
                moveShownChild(parent, shown, row, target - 1);
            } else {
                int from = row + 1;
                while (shown->child(from)->folder.id != freshChild->folder.id)
                    ++from;
                moveShownChild(parent, shown, from, row);
            }
        }
    }
    while (freshRow < fresh->childCount()) {
        insertFreshChild(parent, shown, row, fresh, freshRow);
        ++row;
    }
    while (row < shown->childCount())
        removeShownChild(parent, shown, row);
}
