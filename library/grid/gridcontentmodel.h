#pragma once

#include "db/folder.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QUrl>

#include <functional>

class ComicModel;

// One card of a folder of lists: a list or a folder inside it.
struct ListCard
{
    enum ListCardKind { Folder = 0, ReadingList = 1, SmartList = 2 };

    int kind = Folder;
    int listType = -1; // the reading-list model's item type of the entry
    qulonglong id = 0; // the list's or the folder's id
    QString name;
    QUrl coverUrl; // a reading list's first comic's cover, else empty
    QUrl iconUrl; // the theme's icon file of the list kind, empty for folders
};

// The rows of the grid scene as one flat list: folder cards from a folder
// model, then spacer rows so that comics may start on a new grid row, then
// comic cards from a comic model; or, for a folder of lists, only list cards.
// Nothing of the sources is copied: every value is read from them when asked,
// and their changes are passed on with shifted rows where the layout allows,
// else as resets.
class GridContentModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum ItemKind { FolderItem = 0, ComicItem = 1, SpacerItem = 2, ListCardItem = 3 };
    Q_ENUM(ItemKind)

    enum Roles {
        ItemKindRole = Qt::UserRole + 1, // 257
        SourceIndexRole,
        NumberRole,
        TitleRole, // 260
        FileNameRole,
        NumPagesRole,
        IdRole, // 263
        ReadColumnRole,
        CurrentPageRole,
        RatingRole,
        HasBeenOpenedRole,
        CoverPathRole, // 268
        AddedDateRole,
        TypeRole,
        ShowRecentRole,
        RecentRangeRole,
        UpdatedRole,
        IsFinishedRole,
        ReadableTitleRole, // 275
        KindRole,
        AvailableRole,
        LastKnownNameRole,
        ListItemIdRole,
        ListIdRole, // 280
        CardKindRole,
        IconPathRole, // 282
    };
    Q_ENUM(Roles)

    explicit GridContentModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The cover file of a comic of the comic model's library; empty without one.
    Q_INVOKABLE QUrl comicCoverUrlForHash(const QString &hash) const;

    ComicModel *comicModel() const { return m_comicModel; }
    QAbstractItemModel *folderModel() const { return m_folderModel; }
    bool isRootFolder() const { return m_rootFolder; }
    bool isListCardMode() const { return m_listCardMode; }
    bool mixFoldersAndComics() const { return m_mixFoldersAndComics; }
    bool startComicsOnNewRow() const { return m_startComicsOnNewRow; }
    int columnCount() const { return m_columnCount; }
    int listCardCount() const { return int(m_listCards.size()); }

    void setComicModel(ComicModel *model);
    // The children of parent (the top-level rows for an invalid parent) as
    // folder rows; a null model shows no folders.
    void setFolderSource(QAbstractItemModel *folderModel, const QModelIndex &parent);
    // Shows only these cards; the comic model is kept but not shown.
    void setListCards(const QList<ListCard> &cards);
    void setMixFoldersAndComics(bool mix);
    void setStartComicsOnNewRow(bool startOnNewRow);
    void setColumnCount(int columns);

    // A grid that is not shown has no rows and follows no source: its scene
    // was rebuilt at every folder open while another view was shown. The
    // sources set meanwhile are kept and shown when it is shown again.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The source changes between the two reach the scene as one reset: a
    // folder open changes the comic model and the folders one after the
    // other, and each rebuilt the scene.
    void beginSourceChange();
    void endSourceChange();

    int folderRowCount() const;
    int spacerRowCount() const;
    int comicRowCount() const;
    bool isSpacerRow(int viewRow) const;
    // -1 for a negative row.
    int viewRowForComicRow(int comicRow) const;
    // Invalid outside the folder rows.
    QModelIndex folderSourceIndex(int viewRow) const;
    // A default Folder where there is none.
    Folder folderAt(int viewRow) const;
    // An empty card outside the cards.
    ListCard listCardAt(int row) const;

private:
    void resetWith(const std::function<void()> &change);
    void forgetComicIndex();
    void connectSources();
    void connectFolderModel();
    void connectComicModel();
    bool folderChangesAreIncremental() const;
    bool comicChangesAreIncremental() const;
    bool isShownFolderParent(const QModelIndex &parent) const;
    // Whether the parent folder is one of those rows or below one of them.
    bool parentFolderIsAmong(const QModelIndex &parent, int first, int last) const;
    int spacerRowsFor(int folders, int comics) const;
    int folderRowCountFor(int comics) const;
    void notifySourceIndexChangedFrom(int comicRow);
    QVariant folderData(int folderRow, int role) const;
    QVariant listCardData(int row, int role) const;

    ComicModel *m_comicModel = nullptr;
    QAbstractItemModel *m_folderModel = nullptr;
    QPersistentModelIndex m_parentFolder;
    bool m_rootFolder = false;
    bool m_mixFoldersAndComics = true;
    bool m_startComicsOnNewRow = false;
    int m_columnCount = 1;
    QList<QMetaObject::Connection> m_sourceConnections;
    bool m_listCardMode = false;
    QList<ListCard> m_listCards;
    bool m_shown = true;
    int m_sourceChangeDepth = 0;
    bool m_sourceChangeReset = false; // begun, to be ended with the change
    // Whether the move being announced by a source was passed on as a move.
    bool m_folderMoveForwarded = false;
    bool m_comicMoveForwarded = false;
    bool m_parentRemovalReset = false;
    // The comic model's index of the comic row read last.
    mutable int m_cachedComicRow = -1;
    mutable QModelIndex m_cachedComicIndex;
    // The counts data() went by, until a source's rows change.
    mutable bool m_layoutKnown = false;
    mutable int m_layoutFolders = 0;
    mutable int m_layoutSpacers = 0;
    mutable int m_layoutComics = 0;
};

// Brackets a change of the grid's sources; see beginSourceChange.
class GridSourceChange
{
public:
    explicit GridSourceChange(GridContentModel *model)
        : m_model(model)
    {
        m_model->beginSourceChange();
    }
    ~GridSourceChange() { m_model->endSourceChange(); }
    GridSourceChange(const GridSourceChange &) = delete;
    GridSourceChange &operator=(const GridSourceChange &) = delete;

private:
    GridContentModel *m_model;
};

Q_DECLARE_METATYPE(ListCard)
