/*
 * Carries an edit of the folder tree from a model index to the library database and then into the
 * nodes. An edit resolves its index to a FolderItem with itemOf, writes through writeInTransaction
 * or an OwnedConnection of its own, and returns early on failure, before any node is touched.
 * After a success the nodes are changed in place; adding, deleting and a rename that changes the
 * order do so between the item model's begin and end calls, and m_itemsById follows additions and
 * deletions. updateFolderChildrenInfo stops at the database.
 */
#include "models/foldermodel.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QDir>
#include <QSqlError>

#include <algorithm>
#include <functional>

namespace {

// Sets the type on the item itself as well as on its descendants, in memory only; the callers have
// already stored the same change.
void setTypeBelow(FolderItem *item, Tessary::FileType type)
{
    item->folder.type = type;
    for (FolderItem *child : std::as_const(item->children))
        setTypeBelow(child, type);
}

// Swaps the leading part of each path in the subtree by length, without comparing it, so every
// path here must begin with oldPath. With "/A" renamed to "/C", "/A/B" keeps mid(2) = "/B" and
// becomes "/C/B"; the renamed item keeps nothing and becomes newPath.
void replacePathPrefix(FolderItem *item, const QString &oldPath, const QString &newPath)
{
    item->folder.path = newPath + item->folder.path.mid(oldPath.size());
    for (FolderItem *child : std::as_const(item->children))
        replacePathPrefix(child, oldPath, newPath);
}

} // namespace

// Top-level rows answer one column only (columnCount), so the range ends at
// the last column the parent has; below the top level that is column 9.
QModelIndex FolderModel::lastCellOfRow(int row, int column, const QModelIndex &parentIndex) const
{
    return index(row, std::min(column, columnCount(parentIndex) - 1), parentIndex);
}

// Announces one block of rows, from the first index of the list to the last, under the parent of
// the first. The list must therefore not be empty, and its indexes must be in row order below one
// parent for the block to cover them.
void FolderModel::emitMarksChanged(const QModelIndexList &list)
{
    const QModelIndex parentIndex = list.first().parent();
    emit dataChanged(index(list.first().row(), 0, parentIndex),
                     lastCellOfRow(list.last().row(), FolderItem::columnCount - 1, parentIndex));
}

void FolderModel::updateFolderCompletedStatus(const QModelIndexList &list, bool status)
{
    if (list.isEmpty())
        return;
    const bool stored = writeInTransaction(m_libraryDataPath, QStringLiteral("Unable to mark folders completed:"),
                                           [&](QSqlDatabase &db) {
                                               for (const QModelIndex &mi : list) {
                                                   if (!DBHelper::setFolderCompleted(itemOf(mi)->folder.id, status, db))
                                                       return false;
                                               }
                                               return true;
                                           });
    if (!stored)
        return;
    // A second pass, run only after the write: marking nodes inside the loop above would leave
    // some of them changed if a later folder failed.
    for (const QModelIndex &mi : list)
        itemOf(mi)->folder.completed = status;
    emitMarksChanged(list);
}

void FolderModel::updateFolderFinishedStatus(const QModelIndexList &list, bool status)
{
    if (list.isEmpty())
        return;
    const bool stored = writeInTransaction(m_libraryDataPath, QStringLiteral("Unable to mark folders finished:"),
                                           [&](QSqlDatabase &db) {
                                               for (const QModelIndex &mi : list) {
                                                   if (!DBHelper::setFolderFinished(itemOf(mi)->folder.id, status, db))
                                                       return false;
                                               }
                                               return true;
                                           });
    if (!stored)
        return;
    for (const QModelIndex &mi : list)
        itemOf(mi)->folder.finished = status;
    emitMarksChanged(list);
}

void FolderModel::updateFolderType(const QModelIndexList &list, Tessary::FileType type)
{
    if (list.isEmpty())
        return;
    const bool stored = writeInTransaction(
            m_libraryDataPath, QStringLiteral("Unable to set the type of folders:"), [&](QSqlDatabase &db) {
                for (const QModelIndex &mi : list) {
                    if (!DBHelper::updateFolderTypeRecursively(itemOf(mi)->folder.id, db, type))
                        return false;
                }
                return true;
            });
    if (!stored)
        return;
    // The database call covers each listed folder's subtree, so the nodes need the same walk. A
    // folder listed together with its own ancestor is merely set twice to the same type.
    for (const QModelIndex &mi : list)
        setTypeBelow(itemOf(mi), type);
    emitMarksChanged(list);
}

void FolderModel::updateTreeType(Tessary::FileType type)
{
    if (!m_rootItem)
        return;
    OwnedConnection connection(m_libraryDataPath);
    // setLibraryType holds its own transaction and logs a failure.
    if (!connection.isOpen() || !DBHelper::setLibraryType(type, connection.db())) {
        QLOG_ERROR().noquote() << QStringLiteral("Unable to set the type of the library; nothing was changed.");
        return;
    }
    // The root takes the type too, which matters later: addFolder copies the parent's type, so new
    // top-level folders start with the library's.
    setTypeBelow(m_rootItem, type);
}

bool FolderModel::renameFolder(const QModelIndex &mi, const QString &newName, QString *error)
{
    if (!mi.isValid())
        return false;
    FolderItem *item = itemOf(mi);
    // A copy, because replacePathPrefix overwrites this item's path first and still needs the old
    // length for the folders below.
    const QString oldPath = item->folder.path;
    const QString newPath = QDir::cleanPath(item->parentItem->folder.path + QLatin1Char('/') + newName);

    {
        // The block ends the connection before the nodes change and the model signals run. Each
        // early return inside it leaves name, path and position as they were.
        OwnedConnection connection(m_libraryDataPath);
        QSqlDatabase &db = connection.db();
        if (!connection.isOpen()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        if (!db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        if (!DBHelper::renameFolder(item->folder.id, newName, oldPath, newPath, db, error)) {
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            // The error text is read before the rollback, which can replace the connection's last
            // error.
            if (error)
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }

    item->folder.name = newName;
    replacePathPrefix(item, oldPath, newPath);

    FolderItem *parentItem = item->parentItem;
    const QModelIndex parentIndex = mi.parent();
    const int current = item->row();
    // Counts the siblings that sort at or before the new name, leaving the item out, so target is
    // its row once it has been taken from the list. Among equal names it lands last.
    int target = 0;
    for (const FolderItem *sibling : std::as_const(parentItem->children)) {
        if (sibling != item && naturalCompare(newName, sibling->folder.name) >= 0)
            ++target;
    }
    if (target != current) {
        // Qt counts the destination with the item still in its old row, so a move down needs one
        // more. In A, C, E, renaming A to D gives current 0 and target 1, announced as 2, in front
        // of E; renaming E to B gives current 2 and target 1, announced as 1, in front of C.
        beginMoveRows(parentIndex, current, current, parentIndex, target + (current < target ? 1 : 0));
        // appendChild is given no row, so the place it picks has to be the announced target; the
        // new name must already be on the node.
        parentItem->removeChild(item);
        parentItem->appendChild(item);
        endMoveRows();
    }
    const int row = item->row();
    emit dataChanged(index(row, 0, parentIndex), lastCellOfRow(row, 1, parentIndex));
    return true;
}

bool FolderModel::updateFolderCustomImage(const QModelIndex &mi, const QString &imagePath)
{
    if (!mi.isValid())
        return false;
    FolderItem *item = itemOf(mi);
    const bool stored = writeInTransaction(m_libraryDataPath, QStringLiteral("Unable to set the cover of a folder:"),
                                           [&](QSqlDatabase &db) {
                                               // The stored folder is loaded afresh and only its
                                               // image replaced, because the node can be behind the
                                               // database, for instance after
                                               // updateFolderChildrenInfo, and writing the node
                                               // would put old values back.
                                               std::optional<Folder> folder = DBHelper::loadFolder(item->folder.id, db);
                                               if (!folder)
                                                   return true; // gone from the database: the shown node still takes it
                                               folder->customImage = imagePath;
                                               return DBHelper::update(*folder, db);
                                           });
    if (!stored)
        return false;
    item->folder.customImage = imagePath;
    const qulonglong id = data(mi, IdRole).toULongLong();
    // A replaced picture can have the same path as the one before it, so the path alone does not
    // show the change. The count starts at 0 for a folder without an entry and rises with each
    // stored change.
    m_coverRevisions[id] += 1;
    emit dataChanged(mi, mi, { CoverPathRole });
    return true;
}

QModelIndex FolderModel::addFolder(const QString &name, const QModelIndex &parent)
{
    FolderItem *parentItem = itemOf(parent);
    // An invalid parent index stands for the root, which is null until a tree has been loaded.
    if (!parentItem)
        return {};
    Folder folder;
    folder.name = name;
    folder.parentId = parentItem->folder.id;
    // The form the scanner writes ("/name" under the root), as a rename does.
    folder.path = QDir::cleanPath(parentItem->folder.path + QLatin1Char('/') + name);
    folder.type = parentItem->folder.type;
    folder.finished = false;
    folder.completed = true;

    {
        OwnedConnection connection(m_libraryDataPath);
        if (!connection.isOpen()) {
            QLOG_ERROR().noquote() << QStringLiteral(
                    "Unable to add a folder: the library database could not be opened.");
            return {};
        }
        Folder stored = folder; // insert() stamps the added time, which the node does not show
        folder.id = DBHelper::insert(stored, connection.db());
        // An id of 0 means the insert failed; no row has been announced yet, so the model needs no
        // undoing.
        if (folder.id == 0)
            return {};
        // Must follow the insert for the new folder to be included. The result is not copied to
        // the parent's node.
        DBHelper::updateChildrenInfo(parentItem->folder.id, connection.db());
    }

    auto *item = new FolderItem(folder);
    // The row is worked out before the node is linked, since beginInsertRows has to name the place
    // where insertChild then puts it.
    const int row = parentItem->insertionRow(name);
    beginInsertRows(parent, row, row);
    parentItem->insertChild(row, item);
    m_itemsById.insert(folder.id, item);
    endInsertRows();
    return index(row, 0, parent);
}

void FolderModel::deleteFolder(const QModelIndex &mi)
{
    if (!mi.isValid())
        return;
    FolderItem *item = itemOf(mi);
    FolderItem *parentItem = item->parentItem;
    const qulonglong parentId = parentItem->folder.id;
    QList<QString> coverKeys;
    const bool stored = writeInTransaction(
            m_libraryDataPath, QStringLiteral("Unable to delete a folder:"), [&](QSqlDatabase &db) {
                if (!DBHelper::removeFolder(item->folder.id, db))
                    return false;
                // Runs after the folder is removed, as that can leave placeholders without a use.
                // An empty list means there was nothing to remove, while no list at all means
                // failure and abandons the deletion.
                const std::optional<QList<QString>> keys = DBHelper::removeUnusedPlaceholders(db);
                if (!keys)
                    return false;
                coverKeys = *keys;
                const Folder parentFolder = DBHelper::updateChildrenInfo(parentId, db);
                DBHelper::updateParentsChildrenInfo(parentFolder, db);
                return true;
            });
    if (!stored)
        return;
    // A rollback cannot bring back a deleted file, so the covers go only when the database no
    // longer needs them.
    DBHelper::removePlaceholderCovers(m_libraryDataPath, coverKeys);

    const int row = mi.row();
    beginRemoveRows(mi.parent(), row, row);
    // removeChild only unlinks the node. removeFromMap then walks the subtree to drop its ids, so
    // it has to come before the delete, or the map would keep pointers to freed nodes.
    parentItem->removeChild(item);
    removeFromMap(item);
    delete item;
    endRemoveRows();
}

void FolderModel::updateFolderChildrenInfo(qulonglong folderId)
{
    OwnedConnection connection(m_libraryDataPath);
    if (!connection.isOpen())
        return;
    // The folder comes first because its recomputed record is the starting point for updating the
    // ancestors.
    const Folder folder = DBHelper::updateChildrenInfo(folderId, connection.db());
    DBHelper::updateParentsChildrenInfo(folder, connection.db());
}
