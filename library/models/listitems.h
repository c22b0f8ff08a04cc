#pragma once

#include "db/listrecords.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

// The rows of the lists side bar. The reading-list model owns them and tells
// them apart by their dynamic type; each holds its row's data and icon, and a
// list folder keeps its children in order. Icons come from the current theme
// each time they are asked for, so a theme change shows at the next repaint.
class ListItem
{
public:
    ListItem() = default;
    ListItem(const ListItem &) = delete;
    ListItem &operator=(const ListItem &) = delete;
    virtual ~ListItem() = default;

    virtual QIcon icon() const = 0;
    virtual QString name() const = 0;
    virtual qulonglong id() const { return 0; }
};

// Favorites, Reading or Recent; the id is the list's special-list type
// (0 reading, 1 favorites, 2 recent).
class SpecialListItem : public ListItem
{
public:
    SpecialListItem(qulonglong id, const QString &name)
        : itemId(id)
        , itemName(name)
    {
    }

    QIcon icon() const override;
    QString name() const override { return itemName; }
    qulonglong id() const override { return itemId; }

    qulonglong itemId = 0;
    QString itemName;
};

class LabelItem : public ListItem
{
public:
    LabelItem(qulonglong id, const QString &name, const QString &colorWord, int colorValue)
        : itemId(id)
        , itemName(name)
        , color(colorWord)
        , ordering(colorValue)
    {
    }

    // Looked up by the lower-cased colour word: older libraries stored some
    // words capitalised.
    QIcon icon() const override;
    QString name() const override { return itemName; }
    qulonglong id() const override { return itemId; }

    qulonglong itemId = 0;
    QString itemName;
    QString color; // the colour word, "red" … "dark"
    int ordering = 0; // the colour's Tessary::LabelColors value
};

class ListFolderItem;

// A reading list. A top-level list has the model's marker root as parentItem
// and the folder that shows it as folder; a nested list has its parent list
// and no folder. The nested lists in childLists are not owned here: the model
// frees them.
class ReadingListItem : public ListItem
{
public:
    ReadingListItem(const ReadingList &row, ReadingListItem *parent);

    QIcon icon() const override;
    QString name() const override { return itemName; }
    qulonglong id() const override { return itemId; }

    // Becomes the list's parent. Below a real list the child goes before the
    // first one whose ordering is not less than its own (nested lists keep
    // their stored order); below the marker root (id 0) before the first one
    // whose name does not sort before its own.
    void appendChild(ReadingListItem *list);
    // Takes the pointer out of childLists without freeing it.
    void removeChild(ReadingListItem *list);
    // The position in the parent's childLists; -1 without a parent.
    int row() const;

    ReadingListItem *parentItem = nullptr;
    ListFolderItem *folder = nullptr;
    qulonglong itemId = 0;
    std::optional<qulonglong> parentId;
    int ordering = 0;
    QString itemName;
    bool finished = false;
    bool completed = true;
    std::optional<qulonglong> folderId;
    QList<ReadingListItem *> childLists;
};

class SmartListItem : public ListItem
{
public:
    explicit SmartListItem(const SmartList &row);

    QIcon icon() const override;
    QString name() const override { return itemName; }
    qulonglong id() const override { return itemId; }

    qulonglong itemId = 0;
    QString itemName;
    QString query; // search-language text
    int ordering = 0;
    std::optional<qulonglong> folderId;
    ListFolderItem *folder = nullptr;
};

// A folder of reading lists or of smart lists, or a section root (id 0, no
// name, no parent folder). Owns its child folders and its lists; its rows are
// the child folders first, then the lists, each kept in natural name order.
class ListFolderItem : public ListItem
{
public:
    explicit ListFolderItem(ListFolderKind kind);
    explicit ListFolderItem(const ListFolder &row);
    ~ListFolderItem() override;

    // The platform folder icon when the theme asks for system folder icons,
    // else the theme's folder icon (the one of the folders side bar).
    QIcon icon() const override;
    QString name() const override { return itemName; }
    qulonglong id() const override { return itemId; }

    int childCount() const { return static_cast<int>(childFolders.size() + lists.size()); }
    // The child at that row (folders, then lists); null outside the rows.
    ListItem *childAt(int row) const;
    // The row of the item among the children; -1 when it is not one.
    int indexOf(const ListItem *item) const;
    // The number of child folders other than exclude whose name sorts before
    // the name.
    int folderInsertPosition(const QString &name, const ListItem *exclude = nullptr) const;
    // The row a list of that name would take among all children: the child
    // folders plus the lists other than exclude whose name sorts before it.
    int listInsertPosition(const QString &name, const ListItem *exclude = nullptr) const;
    // Become the child's parent folder and insert it at its name position;
    // return the row it took among all children.
    int insertFolder(ListFolderItem *folder);
    int insertList(ListItem *list);
    // Takes the item out of the children without freeing it.
    void removeChild(ListItem *item);
    // Natural, case-insensitive order of name; equal names keep their order.
    void sortChildren();

    ListFolderKind kind = ListFolderKind::ReadingList;
    qulonglong itemId = 0;
    std::optional<qulonglong> parentId;
    QString itemName;
    int ordering = 0;
    ListFolderItem *parentFolder = nullptr;
    QList<ListFolderItem *> childFolders;
    QList<ListItem *> lists; // ReadingListItems or SmartListItems
};

// The blank row between the sections.
class ReadingListSeparatorItem : public ListItem
{
public:
    QIcon icon() const override { return {}; }
    QString name() const override { return {}; }
};
