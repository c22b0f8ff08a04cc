/*
 * Gives the side bar rows their icons and keeps children in display order. A node built from a
 * database row is in no child list at first: its constructor copies the row's fields, and an
 * append or insert call on the parent then places it. Single inserts find their place by comparing
 * names or stored orderings, while sortChildren orders a whole folder at once. Removal only
 * detaches a pointer, so the caller must still hold the item.
 */
#include "models/listitems.h"

#include "gui/themes/thememanager.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QFileIconProvider>

#include <algorithm>

namespace {

const ReadingListIconsTheme &listIcons()
{
    return ThemeManager::instance().currentTheme().readingListIcons;
}

// Stable, with one natural sort key per child rather than a collation per
// comparison: a library may hold thousands of lists in one folder.
template<typename Item> void sortByName(QList<Item *> &items)
{
    if (items.size() < 2)
        return;
    QList<std::pair<NaturalSortKey, Item *>> keyed;
    keyed.reserve(items.size());
    for (Item *item : std::as_const(items))
        keyed.append({ NaturalSortKey(item->name()), item });
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        items[i] = keyed.at(i).second;
}

} // namespace

QIcon SpecialListItem::icon() const
{
    switch (itemId) {
    case 0:
        return listIcons().readingListIcon;
    case 1:
        return listIcons().favoritesIcon;
    case 2:
        return listIcons().currentlyReadingIcon;
    default:
        QLOG_WARN() << "Icon for SpecialListItem not available";
        return {};
    }
}

QIcon LabelItem::icon() const
{
    const auto &icons = listIcons().labelIcons;
    const auto found = icons.constFind(color.toLower());
    if (found == icons.constEnd()) {
        QLOG_WARN() << "Icon for label item not available";
        return {};
    }
    return *found;
}

// Sets only the upward link: the parent's childLists does not hold the new item until appendChild
// is called on that parent.
ReadingListItem::ReadingListItem(const ReadingList &row, ReadingListItem *parent)
    : parentItem(parent)
    , itemId(row.id)
    , parentId(row.parentId)
    , ordering(row.ordering)
    , itemName(row.name)
    , finished(row.finished)
    , completed(row.completed)
    , folderId(row.folderId)
{
}

QIcon ReadingListItem::icon() const
{
    return listIcons().listIcon;
}

// Does not take the list out of a former parent's childLists, so a move needs removeChild there
// first.
void ReadingListItem::appendChild(ReadingListItem *list)
{
    list->parentItem = this;
    qsizetype at = 0;
    if (itemId != 0) {
        // The scan relies on the children already being in order. With orderings 1, 3 and 5, a new
        // list with ordering 3 stops at index 1 and lands before the existing 3.
        while (at < childLists.size() && childLists.at(at)->ordering < list->ordering)
            ++at;
    } else {
        while (at < childLists.size() && naturalCompare(childLists.at(at)->name(), list->name()) < 0)
            ++at;
    }
    childLists.insert(at, list);
}

void ReadingListItem::removeChild(ReadingListItem *list)
{
    childLists.removeOne(list);
}

// Also -1 once removeChild has taken the item out, because that leaves parentItem set and indexOf
// then finds nothing.
int ReadingListItem::row() const
{
    if (!parentItem)
        return -1;
    return static_cast<int>(parentItem->childLists.indexOf(const_cast<ReadingListItem *>(this)));
}

SmartListItem::SmartListItem(const SmartList &row)
    : itemId(row.id)
    , itemName(row.name)
    , query(row.query)
    , ordering(row.ordering)
    , folderId(row.folderId)
{
}

QIcon SmartListItem::icon() const
{
    return listIcons().smartListIcon;
}

ListFolderItem::ListFolderItem(ListFolderKind folderKind)
    : kind(folderKind)
{
}

ListFolderItem::ListFolderItem(const ListFolder &row)
    : kind(row.id.kind)
    , itemId(row.id.id)
    , parentId(row.parentId)
    , itemName(row.name)
    , ordering(row.ordering)
{
}

// Child folders free their own contents in turn through this destructor. An item deleted elsewhere
// must be taken out with removeChild first, or it would be freed twice.
ListFolderItem::~ListFolderItem()
{
    qDeleteAll(childFolders);
    qDeleteAll(lists);
}

QIcon ListFolderItem::icon() const
{
    const Theme &theme = ThemeManager::instance().currentTheme();
    if (theme.sidebarIcons.useSystemFolderIcons)
        return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    return theme.navigationTree.folderIcon;
}

ListItem *ListFolderItem::childAt(int row) const
{
    if (row < 0)
        return nullptr;
    if (row < childFolders.size())
        return childFolders.at(row);
    // With two child folders, row 3 becomes index 1 in lists; an index past the end yields null.
    return lists.value(row - childFolders.size(), nullptr);
}

int ListFolderItem::indexOf(const ListItem *item) const
{
    // Compared as ListItem pointers: a list is never cast to a folder.
    for (qsizetype i = 0; i < childFolders.size(); ++i) {
        if (static_cast<const ListItem *>(childFolders.at(i)) == item)
            return static_cast<int>(i);
    }
    // The cast is needed only because lists stores non-const pointers; the item is not modified.
    const qsizetype listRow = lists.indexOf(const_cast<ListItem *>(item));
    if (listRow >= 0)
        return static_cast<int>(childFolders.size() + listRow);
    return -1;
}

int ListFolderItem::folderInsertPosition(const QString &folderName, const ListItem *exclude) const
{
    int position = 0;
    // Counts every smaller name instead of stopping at the first larger one, so an excluded child
    // cannot disturb the result. With folders A, C and E, renaming A to D while excluding A counts
    // only C, giving position 1.
    for (const ListFolderItem *child : childFolders) {
        if (child != exclude && naturalCompare(child->name(), folderName) < 0)
            ++position;
    }
    return position;
}

int ListFolderItem::listInsertPosition(const QString &listName, const ListItem *exclude) const
{
    int position = static_cast<int>(childFolders.size());
    for (const ListItem *child : lists) {
        if (child != exclude && naturalCompare(child->name(), listName) < 0)
            ++position;
    }
    return position;
}

int ListFolderItem::insertFolder(ListFolderItem *folder)
{
    const int position = folderInsertPosition(folder->name());
    folder->parentFolder = this;
    childFolders.insert(position, folder);
    return position;
}

int ListFolderItem::insertList(ListItem *list)
{
    const int position = listInsertPosition(list->name());
    // The position counts the child folders too, so they are subtracted to index lists: with 3
    // folders and 2 lists sorting before the new one, position 5 becomes index 2.
    lists.insert(position - childFolders.size(), list);
    return position;
}

void ListFolderItem::removeChild(ListItem *item)
{
    for (qsizetype i = 0; i < childFolders.size(); ++i) {
        if (childFolders.at(i) == item) {
            childFolders.removeAt(i);
            return;
        }
    }
    lists.removeOne(item);
}

void ListFolderItem::sortChildren()
{
    sortByName(childFolders);
    sortByName(lists);
}
