#pragma once

#include "db/folder.h"

#include <QList>
#include <QVariant>

// One node of the folder tree the folder model shows. A node owns its
// children, kept in the natural, case-insensitive order of their names with
// equal names in the order they arrived; destroying a node destroys its
// subtree.
class FolderItem
{
public:
    explicit FolderItem(const Folder &record, FolderItem *parent = nullptr);
    ~FolderItem();

    FolderItem(const FolderItem &) = delete;
    FolderItem &operator=(const FolderItem &) = delete;

    // Inserts the child after the last sibling whose name sorts before or
    // equal to it and becomes its parent.
    void appendChild(FolderItem *child);
    // The row appendChild would give a child of that name.
    int insertionRow(const QString &name) const;
    // Inserts at a known row (the merge of a reload, whose lists are in order
    // already) and becomes its parent.
    void insertChild(int row, FolderItem *child);
    // Takes the pointer out of the children without freeing the child.
    void removeChild(FolderItem *child);
    // Takes the child at the row out without freeing it.
    FolderItem *takeChild(int row);

    FolderItem *child(int row) const { return children.value(row); }
    int childCount() const { return static_cast<int>(children.size()); }
    // The index in the parent's children; 0 without a parent, -1 when the
    // parent does not list this node.
    int row() const;
    // The ten columns of a folder: name, path, finished, completed,
    // numChildren, firstChildHash, customImage, type, added, updated.
    QVariant data(int column) const;

    static constexpr int columnCount = 10;

    // The children and the id first, on one cache line: walking the tree
    // (a proxy filtering it, a view expanding it) reads both of every node.
    FolderItem *parentItem = nullptr;
    QList<FolderItem *> children;
    Folder folder;
};
