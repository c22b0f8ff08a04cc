#pragma once

#include "db/comicdb.h"
#include "db/comicitem.h"
#include "db/comicreadstatus.h"
#include "db/entrytable.h"
#include "db/filetype.h"
#include "db/tableid.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class OwnedConnection;
class QMimeData;

// The comics of one source of a library (a folder, a special list, a label, a
// reading list, a smart list or a search result) as a flat list of rows, each
// a ComicItem. The classic table reads its columns, the QML scenes its roles,
// the cover flow and the coordinators the per-row lists.
//
// Every database access opens the source's library for the length of the
// call on the calling thread, which must be the GUI thread, and removes the
// connection before returning.
class ComicModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        Number = 0,
        Title = 1,
        FileName = 2,
        NumPages = 3,
        Id = 4,
        Parent = 5,
        Path = 6,
        Hash = 7,
        ReadColumn = 8,
        CurrentPage = 9,
        Rating = 10,
        HasBeenOpened = 11,
        PublicationDate = 12,
        Added = 13,
        Type = 14,
        LastTimeOpened = 15,
        Series = 16,
        Volume = 17,
        StoryArc = 18,
        Size = 19,
    };
    static constexpr int columnTotal = 21;

    // The role names the QML scenes read are the roleNames() below.
    enum Roles {
        NumberRole = Qt::UserRole + 1, // 257
        TitleRole,
        FileNameRole,
        NumPagesRole,
        IdRole,
        ParentIdRole,
        PathRole,
        HashRole,
        ReadColumnRole, // 265
        CurrentPageRole,
        RatingRole,
        HasBeenOpenedRole,
        CoverPathRole, // 269
        PublicationDateRole,
        ReadableTitleRole,
        AddedRole,
        TypeRole,
        ShowRecentRole, // 274
        RecentRangeRole,
        SizeRole,
        SeriesRole,
        VolumeRole,
        StoryArcRole,
        KindRole, // 280
        AvailableRole,
        LastKnownNameRole,
        ListItemIdRole,
        ListIdRole, // 284
    };
    Q_ENUM(Roles)

    // The source shown; the numbers are those the views and history store.
    enum Mode {
        Folder = 0,
        Favorites = 1,
        Reading = 2,
        Recent = 3,
        Label = 4,
        ReadingList = 5,
        SearchResult = 6,
        SmartList = 7,
    };
    Q_ENUM(Mode)

    // The operations a row may support; the numbers are what callers pass.
    enum ComicAction {
        ManageFiles = 2,
        SaveCovers = 3,
        ReadingState = 4,
        SetType = 5,
        EditProperties = 6,
        DeleteMetadata = 7,
        DownloadTags = 8,
        AssignNumbers = 9,
        CustomCover = 10,
        AddToFavorites = 11,
        AddToList = 12,
        RemoveFromList = 13,
        RemoveFromFolder = 14,
    };
    Q_ENUM(ComicAction)

    // The source id of the sources without one.
    static constexpr quint64 noSourceId = ~quint64(0);

    explicit ComicModel(QObject *parent = nullptr);
    ~ComicModel() override;

    // --- Shape and data ----------------------------------------------------

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // 0 while there are no rows, so an empty list shows no header.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ComicItem> &items() const { return m_items; }
    Mode mode() const { return m_mode; }
    quint64 sourceId() const { return m_sourceId; }
    QString databasePath() const { return m_databasePath; }
    bool isReorderable() const { return m_isReorderable; }
    bool showRecent() const { return m_showRecent; }
    qint64 recentDays() const { return m_recentDays; }

    // The local-file URL of the cover of a comic with that hash in this library.
    Q_INVOKABLE QUrl getCoverUrlPathForComicHash(const QString &hash) const;
    // For the cover flow, one per row: the cover file under the library
    // folder; the unavailable cover (a resource path) for deleted comics and
    // placeholders without one. Touches the disk once per distinct file.
    QStringList getCoverPaths(const QString &libraryPath) const;
    // One per row: true for rows that are not comics (drawn grey).
    QList<bool> getGrayscaleFlags() const;
    QList<Tessary::TessaryComicReadStatus> getReadList() const;
    // Whether the file exists, remembered until the next reset, merge or
    // cover notification.
    bool isCoverFileAvailable(const QString &path) const;

    // --- Sources -----------------------------------------------------------
    // Each setup resets the model with the rows of its source.

    void setupFolderModelData(quint64 folderId, const QString &databasePath);
    void setupFavoritesModelData(const QString &databasePath);
    void setupReadingModelData(const QString &databasePath);
    void setupRecentModelData(const QString &databasePath);
    void setupLabelModelData(quint64 labelId, const QString &databasePath);
    // Reorderable only when the list has no child lists, whose entries follow its own.
    void setupReadingListModelData(quint64 readingListId, const QString &databasePath);
    void setupSmartListModelData(quint64 smartListId, const QString &databasePath);

    // Reads the current source again: folders, Reading, Recent and smart
    // lists are merged row by row (rows that did not change keep their
    // indexes), Favorites, labels and reading lists are reset, and search
    // results stay as they are until the next search.
    void reload();
    // The reading state the viewer reported for a comic, copied into every
    // row of that comic's information without reading the database.
    void reload(const ComicDB &comic);

    // Each emits the change of its role over every row when the value changes.
    void setShowRecent(bool showRecent);
    // Days; the caller reloads a shown Recent list after a change.
    void setRecentRange(qint64 days);

    // Counts one more cover change for each id (an id given twice counts
    // twice): the cover URLs of their rows carry the count from then on.
    void notifyCoverChange(const QList<ComicInfoId> &comicInfoIds);

    // --- Lookups (comicmodel_changes.cpp) ----------------------------------

    // Column 0 of the first row with that id; invalid when none.
    QModelIndex indexForRowId(const ComicRowId &rowId) const;
    // One index per id, in the order given, invalid where the id is not shown.
    QModelIndexList indexesForRowIds(const QList<ComicRowId> &rowIds) const;
    // One index per id: the first comic row of that comic, else invalid.
    QModelIndexList indexesForComicIds(const QList<qulonglong> &comicIds) const;
    // The comic as stored now (a default comic with the id when it is gone);
    // nothing for rows that are not comics.
    std::optional<ComicDB> getComic(const QModelIndex &index) const;
    // The comics among the rows, as stored now.
    QList<ComicDB> getComics(const QModelIndexList &indexes) const;
    std::optional<ListEntry> listEntryForIndex(const QModelIndex &index) const;
    bool isFavorite(const QModelIndex &index) const;

    // --- Changes (comicmodel_changes.cpp) ----------------------------------
    // Each writes the library first; the rows change only once the write is
    // committed, and a failed write reloads the source so the rows show what
    // is stored.

    // Read or unread (opened writes nothing); the read marks of every row after.
    QList<Tessary::TessaryComicReadStatus> setComicsRead(const QModelIndexList &indexes,
                                                         Tessary::TessaryComicReadStatus status);
    void setComicsType(const QModelIndexList &indexes, Tessary::FileType type);
    void resetComicRating(const QModelIndex &index);
    // Numbers the rows from first on, each comic information and placeholder
    // once; the caller reloads. The row id of the first index.
    ComicRowId assignNumbering(const QModelIndexList &indexes, int first);
    void deleteMetadataFromComics(const QModelIndexList &indexes);
    void addComicsToFavorites(const QModelIndexList &indexes);
    void deleteComicsFromFavorites(const QModelIndexList &indexes);
    void deleteComicsFromReading(const QModelIndexList &indexes);
    void addComicsToLabel(const QModelIndexList &indexes, qulonglong labelId);
    // Each entry from its own list, with the placeholders nobody uses any more.
    void deleteComicsFromCurrentList(const QModelIndexList &indexes);
    // Folder placeholders out of their folders.
    void deletePlaceholders(const QModelIndexList &indexes);
    // New cover keys of placeholders; an empty value clears the cover.
    void notifyPlaceholderCoverChange(const QHash<PlaceholderId, std::optional<QString>> &covers);
    QString transactionConnectionName() const;

    // --- Action support (comicmodel_actions.cpp) ---------------------------

    bool supportsAction(const QModelIndex &index, int action) const;
    // The indexes supporting the action, in their order.
    QModelIndexList indexesSupportingAction(const QModelIndexList &indexes, int action) const;

    // --- Drag and drop (comicmodel_dragdrop.cpp) ---------------------------

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Reorders the shown list and stores the new order.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // --- Loaders -----------------------------------------------------------
    // Each reads its source on a connection of its own; fewer or no rows when
    // the library cannot be opened or a statement fails.

    static QList<ComicItem> loadFolderItems(quint64 folderId, const QString &databasePath);
    static QList<ComicItem> loadFavoritesItems(const QString &databasePath);
    static QList<ComicItem> loadReadingItems(const QString &databasePath);
    // Added within the model's recent window.
    QList<ComicItem> loadRecentItems(const QString &databasePath) const;
    // Empty when the smart list is missing or its query fails.
    static QList<ComicItem> loadSmartListItems(quint64 smartListId, const QString &databasePath);

signals:
    // The last row went.
    void isEmpty();
    void favoritesChanged(const QList<qulonglong> &comicIds);
    // After a drop: the old row numbers in their new order, and the row to select.
    void resortedIndexes(const QList<int> &newOrder);
    void newSelectedIndex(const QModelIndex &index);

public slots:
    // The deletion of comic rows while their files are removed: one
    // transaction from start to finish.
    void remove(int row);
    // The same for a comic reported by id (a row number says nothing once
    // the model shows something else): deletes its record inside the open
    // transaction, and with removeRow its rows once the record is gone.
    void removeComic(qulonglong comicId, bool removeRow);
    // The rows of a comic whose record is gone already (deleted by whoever
    // removed its file); the database is not touched.
    void removeRowsOfComic(qulonglong comicId);
    void startTransaction();
    void finishTransaction();
    void updateRating(int rating, const QModelIndex &mi);
    void addComicsToFavorites(const QList<qulonglong> &comicIds);
    void addComicsToLabel(const QList<ComicRowId> &rows, qulonglong labelId);
    void addComicsToReadingList(const QList<ComicRowId> &rows, qulonglong readingListId);
    // Shows a search result; takes ownership of the list and frees it.
    void setModelData(QList<ComicItem> *data, const QString &databasePath);

protected:
    // Whether shown row a comes strictly before loaded row b in the source's order.
    using ItemOrder = std::function<bool(const ComicItem &, const ComicItem &)>;
    // Turns the shown rows into the new ones with one signal per changed row.
    void mergeItems(const QList<ComicItem> &newItems, const ItemOrder &comesBefore);
    // Applies the edit to the information of every row whose comic_info id is
    // one of the ids, then announces those rows over the columns with the roles.
    void updateComicInfos(const QSet<quint64> &comicInfoIds, const std::function<void(ComicInfo &)> &edit,
                          int firstColumn, int lastColumn, const QList<int> &roles);
    // One dataChanged per run of consecutive rows (ascending).
    void emitDataChangedForRows(const QList<int> &rows, int firstColumn, int lastColumn, const QList<int> &roles);
    // The distinct rows, removed in runs from the bottom up; isEmpty when none is left.
    void removeRowsForIndexes(const QModelIndexList &indexes);

private:
    // Resets the model with what load gives, for a source set up with these values.
    void resetTo(Mode mode, quint64 sourceId, bool isReorderable, const QString &databasePath,
                 const std::function<QList<ComicItem>()> &load);

    QVariant displayData(const ComicItem &item, int column) const;
    QVariant roleData(const ComicItem &item, int role) const;
    QUrl coverUrl(const ComicItem &item) const;

    // Whether the index names a row of this model as it is now: an index of
    // another model, an invalid one or one left past the end by a reset does
    // not.
    bool isOwnRow(const QModelIndex &mi) const;
    // The indexes naming rows of this model, one per row, in the given order.
    QModelIndexList ownRows(const QModelIndexList &indexes) const;
    // The information of the row's comic or deleted comic; null for placeholders.
    ComicInfo *mutableInfoOf(int row);
    // Removes the list entries or folder placeholders of the rows (groups by
    // list or folder) and their unused placeholders' covers; rows go on
    // success, the source reloads on failure.
    void removeEntriesOfRows(const QModelIndexList &indexes, bool folderPlaceholders);
    void addRowsToList(const EntryTable &table, const QList<ComicRowId> &rows, qulonglong listId);

    QList<ComicItem> m_items;
    // The connection of a deletion from startTransaction to finishTransaction.
    std::unique_ptr<OwnedConnection> m_transaction;
    Mode m_mode = Folder;
    quint64 m_sourceId = noSourceId;
    QString m_databasePath;
    bool m_isReorderable = false;
    bool m_showRecent = false;
    qint64 m_recentDays = 1;
    // comic_info id to the number of cover changes seen.
    QHash<quint64, int> m_coverRevisions;
    mutable QHash<QString, bool> m_coverExistsCache;
    mutable QHash<QString, QIcon> m_fileIcons;
};
