/*
 * Maps a tree of list items onto the rows of a Qt item model and answers what the views ask about
 * them. An index carries its item's pointer, so data(), flags() and parent() start from itemOf(),
 * while index() goes the other way, from a row to an item. The top level is not stored as one
 * list: topLevelItem(), offsetOf() and rowCount() each work out its layout from the sizes of the
 * sections, and the three must agree. The section roots and the marker root have no row and count
 * as the top level wherever a parent is asked for.
 */
#include "models/readinglistmodel.h"

#include "log/logger.h"
#include "models/listrowmimedata.h"

#include <QMimeData>

ReadingListModel::ReadingListModel(QObject *parent)
    : QAbstractItemModel(parent)
    , separator1(new ReadingListSeparatorItem)
    , separator2(new ReadingListSeparatorItem)
    , separator3(new ReadingListSeparatorItem)
{
}

ReadingListModel::~ReadingListModel()
{
    // The separators are made once in the constructor and are not freed with the tree, so they are
    // deleted here.
    clearTree();
    delete separator1;
    delete separator2;
    delete separator3;
}

// index() and indexForItem() store the pointer as a ListItem *, and the cast back from void * is
// valid for that type alone. A pointer stored as a derived class could come back as a wrong
// address.
ListItem *ReadingListModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<ListItem *>(index.internalPointer()) : nullptr;
}

// Whatever matches no class counts as a separator, null included, so a caller has to rule out null
// where the difference matters.
int ReadingListModel::typeCode(const ListItem *item)
{
    if (dynamic_cast<const SpecialListItem *>(item))
        return SpecialListType;
    if (dynamic_cast<const LabelItem *>(item))
        return LabelType;
    if (dynamic_cast<const ReadingListItem *>(item))
        return ReadingListType;
    if (dynamic_cast<const SmartListItem *>(item))
        return SmartListType;
    if (const auto *folder = dynamic_cast<const ListFolderItem *>(item))
        return folder->kind == ListFolderKind::SmartList ? SmartListFolderType : ReadingListFolderType;
    return SeparatorType;
}

int ReadingListModel::smartListCount() const
{
    return smartListsRoot ? smartListsRoot->childCount() : 0;
}

int ReadingListModel::readingListCount() const
{
    return readingListsRoot ? readingListsRoot->childCount() : 0;
}

// The first top-level row of a section. The 2 stands for separators 1 and 2. With 3 special lists,
// 2 labels and 2 smart rows, the smart section starts at row 7 and the reading lists at 5 + 2 + 2
// + 1 = 10; without smart rows they start at 7.
int ReadingListModel::offsetOf(const ListFolderItem *folder) const
{
    const int specialAndLabels = static_cast<int>(specialLists.size() + labels.size());
    if (folder == smartListsRoot)
        return specialAndLabels + 2;
    if (folder == readingListsRoot) {
        const int m = smartListCount();
        return specialAndLabels + 2 + m + (m > 0 ? 1 : 0);
    }
    // Rows in an ordinary folder count from its own first child.
    return 0;
}

ListFolderItem *ReadingListModel::sectionRoot(ListFolderKind kind) const
{
    return kind == ListFolderKind::SmartList ? smartListsRoot : readingListsRoot;
}

// Children of a section root hang below the invalid index, which is also the parent that the begin
// calls for row changes expect for the top level.
QModelIndex ReadingListModel::indexOfFolder(const ListFolderItem *folder) const
{
    if (!folder || folder == smartListsRoot || folder == readingListsRoot)
        return {};
    return indexForItem(folder);
}

// The inverse of offsetOf(): cuts the sections off the row one after another. With 3 special
// lists, 2 labels and 2 smart rows, row 3 is separator 1, row 5 is labels.at(1), row 6 is
// separator 2 and row 9, with rest 2, is separator 3. Row 10 has rest 3, less 1 for the separator
// and 2 for the section, which gives the first reading list.
ListItem *ReadingListModel::topLevelItem(int row) const
{
    const int s = static_cast<int>(specialLists.size());
    const int l = static_cast<int>(labels.size());
    if (row < 0)
        return nullptr;
    if (row < s)
        return specialLists.at(row);
    if (row == s)
        return separator1;
    if (row <= s + l)
        return labels.at(row - s - 1);
    if (row == s + l + 1)
        return separator2;
    int rest = row - (s + l + 2);
    const int m = smartListCount();
    if (rest < m)
        return smartListsRoot->childAt(rest);
    if (m > 0) {
        if (rest == m)
            return separator3;
        rest -= 1;
    }
    rest -= m;
    return readingListsRoot ? readingListsRoot->childAt(rest) : nullptr;
}

int ReadingListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        // Before the lists are loaded there is no row, not even a separator. Afterwards separators
        // 1 and 2 are counted even when the sections around them are empty.
        if (!readingListsRoot)
            return 0;
        const int m = smartListCount();
        return static_cast<int>(specialLists.size() + labels.size()) + m + readingListCount() + 2 + (m > 0 ? 1 : 0);
    }
    // By Qt convention children belong to column 0.
    if (parent.column() > 0)
        return 0;
    const ListItem *item = itemOf(parent);
    if (const auto *list = dynamic_cast<const ReadingListItem *>(item))
        return static_cast<int>(list->childLists.size());
    if (const auto *folder = dynamic_cast<const ListFolderItem *>(item))
        return folder->childCount();
    return 0;
}

int ReadingListModel::columnCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    return dynamic_cast<const ReadingListSeparatorItem *>(itemOf(parent)) ? 0 : 1;
}

QModelIndex ReadingListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount() and columnCount(), so the lookups below get a row
    // in range.
    if (!hasIndex(row, column, parent))
        return {};
    ListItem *child = nullptr;
    if (!parent.isValid()) {
        child = topLevelItem(row);
    } else if (const auto *folder = dynamic_cast<const ListFolderItem *>(itemOf(parent))) {
        child = folder->childAt(row);
    } else if (const auto *list = dynamic_cast<const ReadingListItem *>(itemOf(parent))) {
        child = list->childLists.value(row, nullptr);
    }
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ReadingListModel::parent(const QModelIndex &index) const
{
    const ListItem *item = itemOf(index);
    if (!item)
        return {};
    // A nested list has another list as its parent. One directly under the marker root falls
    // through to its folder.
    if (const auto *list = dynamic_cast<const ReadingListItem *>(item)) {
        if (list->parentItem && list->parentItem != rootItem)
            return indexForItem(list->parentItem);
    }
    return indexOfFolder(folderOf(item));
}

ListFolderItem *ReadingListModel::folderOf(const ListItem *item) const
{
    if (const auto *folder = dynamic_cast<const ListFolderItem *>(item))
        return folder->parentFolder;
    if (const auto *smartList = dynamic_cast<const SmartListItem *>(item))
        return smartList->folder;
    if (const auto *list = dynamic_cast<const ReadingListItem *>(item))
        return list->folder;
    return nullptr;
}

// Works from the item's own place in the tree, so an item must be in its container, with its
// folder or parent pointer set, before it has an index. The row is relative to the parent: nested
// lists count among their siblings, labels are shifted by the special lists and separator 1, and
// the items of a section root by offsetOf().
QModelIndex ReadingListModel::indexForItem(const ListItem *item) const
{
    if (!item)
        return {};
    ListItem *mutableItem = const_cast<ListItem *>(item);
    if (const auto *list = dynamic_cast<const ReadingListItem *>(item)) {
        if (list == rootItem)
            return {};
        if (list->parentItem && list->parentItem != rootItem) {
            const int row = list->row();
            return row < 0 ? QModelIndex() : createIndex(row, 0, mutableItem);
        }
    }
    if (const auto *special = dynamic_cast<const SpecialListItem *>(item)) {
        const qsizetype row = specialLists.indexOf(const_cast<SpecialListItem *>(special));
        return row < 0 ? QModelIndex() : createIndex(static_cast<int>(row), 0, mutableItem);
    }
    if (const auto *label = dynamic_cast<const LabelItem *>(item)) {
        const qsizetype row = labels.indexOf(const_cast<LabelItem *>(label));
        return row < 0 ? QModelIndex() : createIndex(static_cast<int>(specialLists.size() + 1 + row), 0, mutableItem);
    }
    const ListFolderItem *folder = folderOf(item);
    if (!folder)
        return {};
    const int position = folder->indexOf(item);
    return position < 0 ? QModelIndex() : createIndex(offsetOf(folder) + position, 0, mutableItem);
}

QVariant ReadingListModel::data(const QModelIndex &index, int role) const
{
    const ListItem *item = itemOf(index);
    if (!item)
        return {};
    const bool separator = dynamic_cast<const ReadingListSeparatorItem *>(item) != nullptr;
    switch (role) {
    case Qt::DisplayRole:
        if (separator || index.column() != 0)
            return {};
        return item->name();
    case Qt::DecorationRole:
        if (separator)
            return {};
        return item->icon();
    case TypeListsRole:
        return typeCode(item);
    case IDRole:
        QLOG_DEBUG() << "getting role";
        return QVariant::fromValue<qulonglong>(item->id());
    case LabelColorRole:
        // The colour value is also the first sort key of the labels, see labelInsertPosition().
        if (const auto *label = dynamic_cast<const LabelItem *>(item))
            return label->ordering;
        return {};
    case SpecialListTypeRole:
        // A special list's id is its TypeSpecialList value.
        if (dynamic_cast<const SpecialListItem *>(item))
            return QVariant::fromValue(static_cast<TypeSpecialList>(item->id()));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ReadingListModel::flags(const QModelIndex &index) const
{
    const ListItem *item = itemOf(index);
    if (!item)
        return Qt::ItemIsDropEnabled; // the empty area below the rows
    switch (typeCode(item)) {
    case SeparatorType:
        return Qt::NoItemFlags;
    case ReadingListType:
    case ReadingListFolderType:
    case SmartListFolderType:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    case SmartListType:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    default: // special lists and labels take dropped comics only
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    }
}

QVariant ReadingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0 && rootItem)
        return rootItem->name();
    return {};
}

QStringList ReadingListModel::mimeTypes() const
{
    return { listRowMimeType };
}

QMimeData *ReadingListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const ListItem *item = itemOf(indexes.first());
    if (!item)
        return nullptr;
    // One row is ever dragged: the first.
    return listRowToMimeData({ typeCode(item), item->id() });
}

// Checks a row before the rows below it, so the first match in display order wins. The type is
// compared too because an id alone is ambiguous: special lists use the small values of
// TypeSpecialList, which another list's id may equal.
QModelIndex ReadingListModel::indexOfBelow(int type, qulonglong id, const QModelIndex &parent) const
{
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = index(row, 0, parent);
        const ListItem *item = itemOf(child);
        if (typeCode(item) == type && item->id() == id)
            return child;
        const QModelIndex below = indexOfBelow(type, id, child);
        if (below.isValid())
            return below;
    }
    return {};
}

QModelIndex ReadingListModel::indexOf(int type, qulonglong id) const
{
    return indexOfBelow(type, id, QModelIndex());
}

bool ReadingListModel::isEditable(const QModelIndex &index) const
{
    const ListItem *item = itemOf(index);
    if (!item)
        return false;
    const int type = typeCode(item);
    return type != SpecialListType && type != SeparatorType;
}

bool ReadingListModel::isReadingList(const QModelIndex &index) const
{
    const auto *list = dynamic_cast<const ReadingListItem *>(itemOf(index));
    // The marker root as parent item means a top-level list.
    return list && list->parentItem && list->parentItem != rootItem;
}

std::optional<ListFolderKind> ReadingListModel::listFolderKindFor(const QModelIndex &index) const
{
    const ListItem *item = itemOf(index);
    if (dynamic_cast<const ReadingListItem *>(item))
        return ListFolderKind::ReadingList;
    if (dynamic_cast<const SmartListItem *>(item))
        return ListFolderKind::SmartList;
    if (const auto *folder = dynamic_cast<const ListFolderItem *>(item))
        return folder->kind;
    return std::nullopt;
}

// A list inside a folder does not stand for that folder: anything but a folder of the kind ends at
// the section root. That root is null until the lists are loaded, so callers must allow for null.
ListFolderItem *ReadingListModel::folderItemFor(ListFolderKind kind, const QModelIndex &index) const
{
    auto *folder = dynamic_cast<ListFolderItem *>(itemOf(index));
    if (folder && folder->kind == kind)
        return folder;
    return sectionRoot(kind);
}
