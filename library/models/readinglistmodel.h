#pragma once

#include "db/entrytable.h"
#include "db/listrecords.h"
#include "db/tableid.h"
#include "models/listitems.h"
#include "util/labelcolors.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QMimeData;
class QSqlDatabase;

// The lists side bar of the library manager: from top to bottom the special
// lists, a separator, the labels (by colour, then name), a separator, the
// smart lists with their folders, a third separator while that section has
// rows, then the reading lists with their folders and nested lists. Every
// change is written to the library database first and shown only once it is
// stored. GUI thread only; each operation opens the library for its length.
class ReadingListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum TypeSpecialList { Reading = 0, Favorites = 1, Recent = 2 };
    Q_ENUM(TypeSpecialList)

    // Role 257 and the first field of the list-row drag format.
    enum ItemType {
        SpecialListType = 0,
        LabelType = 1,
        ReadingListType = 2,
        SeparatorType = 3,
        SmartListType = 4,
        ReadingListFolderType = 5,
        SmartListFolderType = 6,
    };
    Q_ENUM(ItemType)

    enum Roles {
        TypeListsRole = Qt::UserRole + 1, // 257: the ItemType
        IDRole, // 258: id() as qulonglong
        LabelColorRole, // 259: a label's colour value
        SpecialListTypeRole, // 260: a special list's TypeSpecialList
    };
    Q_ENUM(Roles)

    explicit ReadingListModel(QObject *parent = nullptr);
    ~ReadingListModel() override;

    // Reset: frees every item and loads the lists of the library's data folder.
    void setupReadingListsData(const QString &libraryDataPath);
    QString dataPath() const { return libraryDataPath; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Depth first from the top level; invalid when no row has that type and id.
    QModelIndex indexOf(int type, qulonglong id) const;
    // A label, reading list, smart list or list folder.
    bool isEditable(const QModelIndex &index) const;
    // A reading list nested in another one (such lists go into no folder).
    bool isReadingList(const QModelIndex &index) const;
    // Reading lists (nested or not) 0, smart lists 1, a folder its kind; none otherwise.
    std::optional<ListFolderKind> listFolderKindFor(const QModelIndex &index) const;
    // The index's folder when it is one of that kind, else the kind's section root.
    ListFolderItem *folderItemFor(ListFolderKind kind, const QModelIndex &index) const;
    // The index of a list, a list folder, a special list or a label; invalid
    // for anything else (a section root, a separator, null).
    QModelIndex indexForItem(const ListItem *item) const;
    // The folder that shows the item: a folder's parent folder, a top-level
    // list's folder; null for every other item.
    ListFolderItem *folderOf(const ListItem *item) const;
    // The item behind an index of this model; null for an invalid index.
    static ListItem *itemOf(const QModelIndex &index);
    // Every reading list by id, the marker root under 0 (not owned).
    const QMap<qulonglong, ReadingListItem *> &readingListItemsById() const { return readingListsById; }

    // --- Changes (readinglistmodel_changes.cpp) ----------------------------
    // Each writes the database first; a failed write leaves the rows as they
    // were and announces nothing.

    // A top-level reading list, in the reading-list folder the parent is, else
    // at the top level (also when storing the folder failed).
    void addReadingList(const QString &name, const QModelIndex &parent);
    // A nested list after the last one of the reading list at the index.
    void addReadingListAt(const QString &name, const QModelIndex &listIndex);
    // Shows a top-level list stored already (an imported one); no database access.
    void appendReadingList(ReadingListId id, const QString &name);
    // The new row's index; invalid when it could not be stored.
    QModelIndex addSmartList(const QString &name, const QString &query, const QModelIndex &parent);
    QModelIndex addListFolder(ListFolderKind kind, const QModelIndex &parent, const QString &name);
    // Among the labels of its colour at its name position.
    void createLabel(const QString &name, Tessary::LabelColors color);
    // A reading list, label or list folder; a smart list is renamed through
    // editSmartList. A renamed label keeps its row until the next set-up.
    void rename(const QModelIndex &index, const QString &name);
    bool editSmartList(const QModelIndex &index, const QString &name, const QString &query);
    // With everything below it and the placeholders only it used (their cover
    // files after the commit).
    void deleteItem(const QModelIndex &index);
    // Whether the item could go into the folder (an invalid folder index is
    // the root of the item's kind).
    bool canMoveToFolder(const QModelIndex &itemIndex, const QModelIndex &folderIndex) const;
    bool moveItem(ListItem *item, ListFolderItem *folder);

signals:
    void addComicsToFavorites(const QList<qulonglong> &comicIds);
    void addComicsToLabel(const QList<ComicRowId> &rows, qulonglong labelId);
    void addComicsToReadingList(const QList<ComicRowId> &rows, qulonglong readingListId);

private:
    // Structure (readinglistmodel.cpp).
    static int typeCode(const ListItem *item);
    ListItem *topLevelItem(int row) const;
    int smartListCount() const;
    int readingListCount() const;
    int offsetOf(const ListFolderItem *folder) const;
    QModelIndex indexOfFolder(const ListFolderItem *folder) const;
    QModelIndex indexOfBelow(int type, qulonglong id, const QModelIndex &parent) const;
    ListFolderItem *sectionRoot(ListFolderKind kind) const;
    bool mayMoveInto(const ListItem *item, const ListFolderItem *folder) const;

    // Loading (readinglistmodel_setup.cpp).
    void clearTree();
    void loadSpecialLists(const QSqlDatabase &db);
    void loadLabels(const QSqlDatabase &db);
    void loadSmartLists(const QSqlDatabase &db);
    void loadReadingLists(const QSqlDatabase &db);
    QHash<qulonglong, ListFolderItem *> loadFolders(ListFolderKind kind, ListFolderItem *root, const QSqlDatabase &db);

    // Changes (readinglistmodel_changes.cpp).
    void insertIntoFolder(ListFolderItem *folder, ListItem *child);
    void relocateItem(ListItem *item, ListFolderItem *folder);
    int labelInsertPosition(const LabelItem *label) const;
    int addNewLabel(LabelItem *label);
    static bool storeSublistOrder(const QList<ReadingListItem *> &order, QSqlDatabase &db);
    void removeFolderChild(ListItem *item);
    void forgetReadingLists(ListItem *item);
    void forgetNestedLists(ReadingListItem *list);

    // Drops (readinglistmodel_drops.cpp).
    QModelIndexList dropCandidates(int row, const QModelIndex &parent) const;
    ListItem *draggedItem(const QMimeData *data) const;
    ReadingListItem *siblingDropTarget(const ReadingListItem *dragged, int row, const QModelIndex &parent) const;
    ListFolderItem *folderDropTarget(const ListItem *dragged, int row, const QModelIndex &parent) const;
    bool moveSublist(ReadingListItem *dragged, ReadingListItem *target);
    ListItem *comicDropTarget(int row, int column, const QModelIndex &parent) const;

    QList<SpecialListItem *> specialLists;
    QList<LabelItem *> labels;
    ListFolderItem *smartListsRoot = nullptr;
    ListFolderItem *readingListsRoot = nullptr;
    ReadingListItem *rootItem = nullptr;
    QMap<qulonglong, ReadingListItem *> readingListsById;
    ReadingListSeparatorItem *separator1;
    ReadingListSeparatorItem *separator2;
    ReadingListSeparatorItem *separator3;
    QString libraryDataPath;
};
