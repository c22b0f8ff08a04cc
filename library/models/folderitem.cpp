/*
 * Keeps the folder tree's nodes linked and sorted, and answers a folder's fields by column number.
 * Parent pointer and child list are set separately, so a node belongs to the tree only after
 * appendChild or insertChild.
 */
#include "models/folderitem.h"

#include "util/naturalsort.h"

#include <QtGlobal>

// Only records the parent; until the node is inserted, row() gives -1.
FolderItem::FolderItem(const Folder &record, FolderItem *parent)
    : parentItem(parent)
    , folder(record)
{
}

// Does not detach the node from its parent: take it out first when deleting it alone.
FolderItem::~FolderItem()
{
    qDeleteAll(children);
}

int FolderItem::insertionRow(const QString &name) const
{
    // From the back: siblings usually arrive in order, so this stops at once.
    int row = childCount();
    while (row > 0 && naturalCompare(name, children.at(row - 1)->folder.name) < 0)
        --row;
    return row;
}

void FolderItem::appendChild(FolderItem *child)
{
    insertChild(insertionRow(child->folder.name), child);
}

// Does not check the row; a wrong one breaks the sorted order insertionRow relies on.
void FolderItem::insertChild(int row, FolderItem *child)
{
    child->parentItem = this;
    children.insert(row, child);
}

void FolderItem::removeChild(FolderItem *child)
{
    children.removeOne(child);
}

// The child keeps its old parentItem until it is inserted again.
FolderItem *FolderItem::takeChild(int row)
{
    return children.takeAt(row);
}

int FolderItem::row() const
{
    if (!parentItem)
        return 0;
    return static_cast<int>(parentItem->children.indexOf(const_cast<FolderItem *>(this)));
}

namespace {

QVariant timeOrNull(qint64 seconds)
{
    return seconds != 0 ? QVariant(seconds) : QVariant(QString());
}

} // namespace

// FolderModel reads columns 8 and 9 by number, so the numbering must stay.
QVariant FolderItem::data(int column) const
{
    switch (column) {
    case 0:
        return folder.name;
    case 1:
        return folder.path;
    case 2:
        return qint64(folder.finished ? 1 : 0);
    case 3:
        return qint64(folder.completed ? 1 : 0);
    case 4:
        return qint64(folder.numChildren);
    case 5:
        return folder.firstChildHash; // a null string stays null
    case 6:
        return folder.customImage;
    case 7:
        return qint64(static_cast<int>(folder.type));
    case 8:
        return timeOrNull(folder.added);
    case 9:
        return timeOrNull(folder.updated);
    default:
        return {};
    }
}
