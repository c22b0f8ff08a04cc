/*
 * Builds the tree of special lists, labels, smart lists and reading lists from the library
 * database, and tears it down again. setupReadingListsData does both inside one model reset: it
 * clears the old items, makes the three roots and then runs the loaders, which hang their items on
 * those roots. In the two foldered sections the folders are linked first, then the lists are put
 * into them, and sorting comes last. A list or folder whose folder id is unknown falls back to the
 * root of its section.
 */
#include "models/readinglistmodel.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"

namespace {

// Whether hanging folder below parent would close a loop of parent links, as
// a damaged database can hold. Walks the links made so far, which never loop.
bool wouldLoop(const ListFolderItem *folder, const ListFolderItem *parent)
{
    // A folder that names itself as parent is caught on the first step.
    for (const ListFolderItem *above = parent; above; above = above->parentFolder) {
        if (above == folder)
            return true;
    }
    return false;
}

// Call it once the whole section is linked. The recursion ends because loadFolders lets no loop of
// folders into the tree.
void sortSection(ListFolderItem *folder)
{
    folder->sortChildren();
    for (ListFolderItem *child : std::as_const(folder->childFolders))
        sortSection(child);
}

} // namespace

// Expects to run inside a model reset, as it deletes the items behind the model's rows. The roots
// are set to null afterwards, so a second call deletes nothing twice.
void ReadingListModel::clearTree()
{
    // Nested lists belong to no folder and no parent list: they go here. The
    // top-level ones go with the folders that hold them.
    for (ReadingListItem *list : std::as_const(readingListsById)) {
        // The marker root is in readingListsById too, under id 0, and is deleted separately below.
        // The comparison needs rootItem, so this loop has to run before the roots go.
        if (list != rootItem && list->parentItem != rootItem)
            delete list;
    }
    readingListsById.clear();
    delete smartListsRoot;
    delete readingListsRoot;
    delete rootItem;
    smartListsRoot = nullptr;
    readingListsRoot = nullptr;
    rootItem = nullptr;
    qDeleteAll(specialLists);
    specialLists.clear();
    qDeleteAll(labels);
    labels.clear();
}

void ReadingListModel::setupReadingListsData(const QString &path)
{
    // Views let go of their indexes over a reset, so the items may be replaced between this call
    // and endResetModel.
    beginResetModel();
    clearTree();
    libraryDataPath = path;

    ReadingList marker;
    marker.name = QStringLiteral("ROOT");
    rootItem = new ReadingListItem(marker, nullptr);
    smartListsRoot = new ListFolderItem(ListFolderKind::SmartList);
    readingListsRoot = new ListFolderItem(ListFolderKind::ReadingList);
    // Id 0 is reserved for the marker root, which is why loadReadingLists skips a stored row with
    // that id.
    readingListsById.insert(0, rootItem);

    {
        // The connection lives only in this block, so it is gone before endResetModel makes the
        // views read the model. If it does not open, the roots remain with nothing below them.
        OwnedConnection connection(path);
        if (connection.isOpen()) {
            loadSpecialLists(connection.db());
            loadLabels(connection.db());
            loadSmartLists(connection.db());
            loadReadingLists(connection.db());
        } else {
            QLOG_ERROR().noquote() << QStringLiteral(
                    "Unable to load the lists: the library database could not be opened.");
        }
    }
    endResetModel();
}

// With Favorites alone stored, Reading goes to position 1 and Recent to 2. With nothing stored the
// positions are clamped to the size, giving Reading at 0 and Recent at 1.
void ReadingListModel::loadSpecialLists(const QSqlDatabase &db)
{
    if (const auto stored = DBHelper::getDefaultReadingLists(db)) {
        for (const DefaultReadingList &list : *stored)
            specialLists.append(new SpecialListItem(list.id, list.name));
    }
    // After Favorites; a database without its special-list rows still gets
    // the two that are not stored.
    specialLists.insert(std::min<qsizetype>(1, specialLists.size()), new SpecialListItem(Reading, tr("Reading")));
    specialLists.insert(std::min<qsizetype>(2, specialLists.size()), new SpecialListItem(Recent, tr("Recent")));
}

void ReadingListModel::loadLabels(const QSqlDatabase &db)
{
    const auto stored = DBHelper::getLabelItems(db);
    if (!stored)
        return;
    for (const Label &label : *stored)
        labels.append(new LabelItem(label.id, label.name, label.color, label.ordering));
}

// Makes all folders first and links them in a second pass, since a row may name a parent that
// comes later. The returned hash lets the caller find a list's folder by id; after a failed read
// it is empty and the lists land on the root.
QHash<qulonglong, ListFolderItem *> ReadingListModel::loadFolders(ListFolderKind kind, ListFolderItem *root,
                                                                  const QSqlDatabase &db)
{
    QHash<qulonglong, ListFolderItem *> byId;
    const auto stored = DBHelper::getListFolders(kind, db);
    if (!stored)
        return byId;
    QList<ListFolderItem *> ordered;
    ordered.reserve(stored->size());
    for (const ListFolder &row : *stored) {
        auto *folder = new ListFolderItem(row);
        byId.insert(folder->itemId, folder);
        ordered.append(folder);
    }
    for (ListFolderItem *folder : std::as_const(ordered)) {
        ListFolderItem *parent = folder->parentId ? byId.value(*folder->parentId, root) : root;
        // If folder 1 names 2 as parent and 2 names 1, then 1 is hung below 2 first; for 2 the
        // walk from 1 upwards meets 2 itself, so 2 goes to the root and keeps 1 below it.
        if (parent != root && wouldLoop(folder, parent)) {
            QLOG_WARN() << "A list folder whose parent folders loop is shown at the top level:" << folder->itemId;
            parent = root;
        }
        folder->parentFolder = parent;
        parent->childFolders.append(folder);
    }
    return byId;
}

void ReadingListModel::loadSmartLists(const QSqlDatabase &db)
{
    const QHash<qulonglong, ListFolderItem *> folders = loadFolders(ListFolderKind::SmartList, smartListsRoot, db);
    if (const auto stored = DBHelper::getSmartLists(db)) {
        for (const SmartList &row : *stored) {
            auto *smartList = new SmartListItem(row);
            ListFolderItem *folder = row.folderId ? folders.value(*row.folderId, smartListsRoot) : smartListsRoot;
            smartList->folder = folder;
            folder->lists.append(smartList);
        }
    }
    // Runs even when the smart lists could not be read, as the folders need sorting all the same.
    sortSection(smartListsRoot);
}

void ReadingListModel::loadReadingLists(const QSqlDatabase &db)
{
    const QHash<qulonglong, ListFolderItem *> folders = loadFolders(ListFolderKind::ReadingList, readingListsRoot, db);
    const auto stored = DBHelper::getReadingListItems(db);
    if (stored) {
        QList<ReadingListItem *> topLevel;
        QHash<qulonglong, QList<ReadingListItem *>> nestedByParent;
        for (const ReadingList &row : *stored) {
            if (row.id == 0)
                continue; // would take the marker root's place
            if (row.parentId) {
                // Held without a parent until the linking below, and not yet in readingListsById,
                // so until then this hash is the only place that knows the item.
                nestedByParent[*row.parentId].append(new ReadingListItem(row, nullptr));
                continue;
            }
            auto *list = new ReadingListItem(row, rootItem);
            ListFolderItem *folder = row.folderId ? folders.value(*row.folderId, readingListsRoot) : readingListsRoot;
            list->folder = folder;
            folder->lists.append(list);
            readingListsById.insert(list->itemId, list);
            topLevel.append(list);
        }
        // Linked once every row is read: rows come top level first, then by
        // id, and a parent may have a larger id than its child.
        QList<ReadingListItem *> reached = topLevel;
        // Goes by index because reached grows while it is walked. With list 3 at the top, 7 below
        // 3 and 5 below 7, it grows from 3 to 3, 7, 5. take() removes what has been linked, so the
        // rest is what no top-level list leads to.
        for (qsizetype i = 0; i < reached.size(); ++i) {
            ReadingListItem *parent = reached.at(i);
            const QList<ReadingListItem *> children = nestedByParent.take(parent->itemId);
            for (ReadingListItem *child : children) {
                parent->appendChild(child);
                readingListsById.insert(child->itemId, child);
                reached.append(child);
            }
        }
        // Besides lists with an unknown parent, this holds lists that name each other as parent
        // and anything below them. Nothing else points to them, so they are deleted here.
        for (const QList<ReadingListItem *> &orphans : std::as_const(nestedByParent)) {
            for (ReadingListItem *orphan : orphans) {
                QLOG_WARN() << "A reading list whose parent list does not exist is left out:" << orphan->itemId
                            << orphan->itemName;
                delete orphan;
            }
        }
    }
    sortSection(readingListsRoot);
}
