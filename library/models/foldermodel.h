#pragma once

#include "db/filetype.h"
#include "db/folder.h"
#include "gui/themes/themable.h"
#include "models/folderitem.h"
#include "models/foldertree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QUrl>

// The folder tree of the open library for the folders side bar, the grid's
// folder cards and the folder search. Folder 1 is the hidden root; its
// children are the top-level rows. Every change is written to the library
// database first and mirrored in the tree only once it is stored, with the
// model signals that keep views and proxies current. GUI thread only.
class FolderModel
    : public QAbstractItemModel
    , public Themable
{
    Q_OBJECT

public:
    enum Roles {
        FinishedRole = Qt::UserRole + 1, // 257
        CompletedRole,
        IdRole,
        CoverPathRole,
        NameRole,
        NumChildrenRole,
        TypeRole,
        AddedRole,
        UpdatedRole,
        ShowRecentRole,
        RecentRangeRole, // 267
    };
    Q_ENUM(Roles)

    explicit FolderModel(QObject *parent = nullptr);
    ~FolderModel() override;

    // Reset: frees the tree and loads the one of the library's data folder.
    void setupModelData(const QString &dataFolder);
    // Reads the tree again and merges it into the one shown: rows inserted,
    // removed, moved (a rename in the same parent) and changed one by one,
    // persistent indexes and expansion of the folders that stayed kept; no
    // signal at all when nothing changed.
    void reload();
    // Reads a tree from the library's database (see foldertree.h).
    static FolderTree loadFolderTree(const QString &dataFolder);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A copy of the folder; a default Folder for an invalid index.
    Folder getFolder(const QModelIndex &index) const;
    // The folder below the parent, depth first; invalid when not there.
    QModelIndex getIndexFromFolderId(qulonglong folderId, const QModelIndex &parent = QModelIndex()) const;
    QString dataPath() const { return m_libraryDataPath; }
    // Every node of the tree by id, the root included (not owned).
    const QMap<qulonglong, FolderItem *> &folderItemsById() const { return m_itemsById; }

    // --- Changes (foldermodel_changes.cpp); each writes the database first ---

    // Creates the folder below the parent (the top level for an invalid
    // index); its index, invalid when it could not be stored.
    QModelIndex addFolder(const QString &name, const QModelIndex &parent);
    // In one transaction; error, when given, says why it failed.
    bool renameFolder(const QModelIndex &index, const QString &newName, QString *error);
    void updateFolderCompletedStatus(const QModelIndexList &list, bool status);
    void updateFolderFinishedStatus(const QModelIndexList &list, bool status);
    // The folders, every folder below them and their comics.
    void updateFolderType(const QModelIndexList &list, Tessary::FileType type);
    // Every folder and comic of the library; no model signal, the caller
    // refreshes its views.
    void updateTreeType(Tessary::FileType type);
    // The image path relative to the covers folder ("/folders/<id>.jpg"),
    // empty for none. True once it is stored; a caller deletes the old
    // cover file only then, so a failed write leaves file and path as they were.
    bool updateFolderCustomImage(const QModelIndex &index, const QString &imagePath);

    void setShowRecent(bool showRecent);
    void setRecentRange(int days);

    Q_INVOKABLE QUrl getCoverUrlPathForFolderId(qulonglong folderId) const;
    Q_INVOKABLE QUrl getCoverUrlPathForComicHash(const QString &hash) const;

public slots:
    // Deletes the folder with everything below it and the placeholders
    // nothing else uses (their cover files after the commit).
    void deleteFolder(const QModelIndex &mi);
    // Recomputes the child information of the folder and its ancestors in the
    // database; the tree shows it after the next reload.
    void updateFolderChildrenInfo(qulonglong folderId);

protected:
    void applyTheme(const Theme &theme) override;

private:
    FolderItem *itemOf(const QModelIndex &index) const;
    void clearTree();
    void mergeChildren(const QModelIndex &parent, FolderItem *shown, FolderItem *fresh);
    void insertFreshChild(const QModelIndex &parent, FolderItem *shown, int row, FolderItem *fresh, int freshRow);
    void removeShownChild(const QModelIndex &parent, FolderItem *shown, int row);
    void moveShownChild(const QModelIndex &parent, FolderItem *shown, int from, int to);
    void addToMap(FolderItem *subtree);
    void removeFromMap(FolderItem *subtree);
    QModelIndex lastCellOfRow(int row, int column, const QModelIndex &parentIndex) const;
    void emitMarksChanged(const QModelIndexList &list);

    FolderItem *m_rootItem = nullptr;
    QMap<qulonglong, FolderItem *> m_itemsById;
    QString m_libraryDataPath;
    QIcon m_folderIcon;
    QIcon m_finishedFolderIcon;
    bool m_showRecent = false;
    qint64 m_recentDays = 1;
    QHash<qulonglong, int> m_coverRevisions;
};

// For the recent-marks coordinator: one dataChanged over column 0 of the
// parent's rows with that role, then the same below each row in order;
// nothing for a parent without rows.
void emitDataChangedRecursively(QAbstractItemModel *model, const QModelIndex &parent, int role);

// The system folder icon with the overlay drawn on it at (4, 7), 16 x 16, for
// the Normal and Selected modes, Off and On states.
QIcon folderIconWithOverlay(const QPixmap &overlay);
