/*
 * Presents a library's folder tree to Qt views as an item model. setupModelData loads the tree and
 * takes it over, and each index carries a pointer to its FolderItem, which itemOf turns back into
 * the node. An invalid index stands for the root, which is not shown itself. The recent settings
 * belong to the model as a whole but are read through every folder, so a change is announced
 * across the tree.
 */
#include "models/foldermodel.h"

#include "util/librarypaths.h"

#include <QFileIconProvider>
#include <QPainter>
#include <QUrlQuery>

FolderModel::FolderModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    initTheme(this);
}

FolderModel::~FolderModel()
{
    delete m_rootItem;
}

FolderTree FolderModel::loadFolderTree(const QString &dataFolder)
{
    return loadFolderTreeFromLibrary(dataFolder);
}

// Deleting the root frees the whole subtree, and m_itemsById points into it, so the two are always
// cleared together.
void FolderModel::clearTree()
{
    delete m_rootItem;
    m_rootItem = nullptr;
    m_itemsById.clear();
}

void FolderModel::setupModelData(const QString &path)
{
    // Existing indexes point at the nodes clearTree frees, so both the freeing and the loading
    // stay inside the reset.
    beginResetModel();
    clearTree();
    m_libraryDataPath = path;
    const FolderTree tree = loadFolderTree(path);
    m_rootItem = tree.root;
    m_itemsById = tree.itemsById;
    endResetModel();
}

// Gives null for an invalid index while no tree is loaded, which is why rowCount and index check
// the result.
FolderItem *FolderModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<FolderItem *>(index.internalPointer()) : m_rootItem;
}

int FolderModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as usual for Qt tree models; otherwise each further column would
    // repeat the subtree.
    if (parent.column() > 0)
        return 0;
    const FolderItem *item = itemOf(parent);
    return item ? item->childCount() : 0;
}

int FolderModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return FolderItem::columnCount;
    // The top level counts one column so that a loaded tree is not taken for
    // an empty model; its rows still answer every column.
    return m_rootItem ? 1 : 0;
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    FolderItem *parentItem = itemOf(parent);
    FolderItem *child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex FolderModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    FolderItem *parentItem = itemOf(index)->parentItem;
    // Top-level folders report no parent, because the root has no index of its own.
    if (!parentItem || parentItem == m_rootItem)
        return {};
    // row() searches the siblings, so the cost grows with their number. The parent is given in
    // column 0, the only one that has children.
    return createIndex(parentItem->row(), 0, parentItem);
}

Qt::ItemFlags FolderModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header texts are the root record's own column values.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_rootItem)
        return m_rootItem->data(section);
    return {};
}

QHash<int, QByteArray> FolderModel::roleNames() const
{
    return {
        { FinishedRole, "is_finished" },
        { CompletedRole, "is_completed" },
        { IdRole, "id" },
        { CoverPathRole, "cover_path" },
        { NameRole, "name" },
        { NumChildrenRole, "num_children" },
        { TypeRole, "type" },
        { AddedRole, "added" },
        { UpdatedRole, "updated" },
        { ShowRecentRole, "show_recent" },
        { RecentRangeRole, "recent_range" },
    };
}

QVariant FolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const FolderItem *item = itemOf(index);
    const Folder &folder = item->folder;
    switch (role) {
    case Qt::DisplayRole:
        return item->data(index.column());
    case Qt::DecorationRole:
        return folder.finished ? m_finishedFolderIcon : m_folderIcon;
    case Qt::ToolTipRole:
        if (item->childCount() > 0)
            return QStringLiteral("%1 - %2").arg(folder.name).arg(item->childCount());
        return folder.name;
    case FinishedRole:
        return qint64(folder.finished ? 1 : 0);
    case CompletedRole:
        return qint64(folder.completed ? 1 : 0);
    case IdRole:
        return qulonglong(folder.id);
    case CoverPathRole:
        // A custom image only has to be set: its cover file is found by folder id, not by the
        // stored text. Without one, the cover of the first comic is used.
        if (!folder.customImage.isEmpty())
            return getCoverUrlPathForFolderId(folder.id);
        return getCoverUrlPathForComicHash(folder.firstChildHash);
    case NameRole:
        return folder.name;
    case NumChildrenRole:
        return qint64(folder.numChildren);
    case TypeRole:
        return qint64(static_cast<int>(folder.type));
    case AddedRole:
        // Goes through the item so that a time of 0 comes out as a null string and not as the
        // number 0.
        return item->data(8);
    case UpdatedRole:
        return item->data(9);
    case ShowRecentRole:
        return m_showRecent;
    case RecentRangeRole:
        // The range is kept in days and handed out in seconds: 7 days give 604800.
        return qint64(m_recentDays * 86400);
    default:
        return {};
    }
}

// Returns a copy. An invalid index gives a default Folder, not the root's record.
Folder FolderModel::getFolder(const QModelIndex &index) const
{
    if (!index.isValid())
        return Folder();
    return itemOf(index)->folder;
}

// Searches depth first below the given parent, which is not tested itself. A folder is compared
// before its subfolders, and a missing id costs a visit to every node below the parent.
QModelIndex FolderModel::getIndexFromFolderId(qulonglong folderId, const QModelIndex &parent) const
{
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (itemOf(child)->folder.id == folderId)
            return child;
        const QModelIndex below = getIndexFromFolderId(folderId, child);
        if (below.isValid())
            return below;
    }
    return {};
}

QUrl FolderModel::getCoverUrlPathForFolderId(qulonglong folderId) const
{
    QUrl url = QUrl::fromLocalFile(folderCoverPath(m_libraryDataPath, folderId));
    // A folder without an entry counts as revision 0 and keeps the plain file URL.
    const int revision = m_coverRevisions.value(folderId);
    // A new query makes image caches fetch the file that took the old name.
    if (revision != 0)
        url.setQuery(QStringLiteral("revision=%1").arg(revision));
    return url;
}

QUrl FolderModel::getCoverUrlPathForComicHash(const QString &hash) const
{
    // A folder without any comic below it has no first-child hash: it has no
    // cover, not one named ".jpg".
    if (hash.isEmpty())
        return {};
    return QUrl::fromLocalFile(coverPathForComicHash(m_libraryDataPath, hash));
}

void FolderModel::setShowRecent(bool value)
{
    // An unchanged value returns early, as the announcement below walks the whole tree.
    if (m_showRecent == value)
        return;
    m_showRecent = value;
    emitDataChangedRecursively(this, QModelIndex(), ShowRecentRole);
}

void FolderModel::setRecentRange(int days)
{
    if (m_recentDays == days)
        return;
    m_recentDays = days;
    emitDataChangedRecursively(this, QModelIndex(), RecentRangeRole);
}

void FolderModel::applyTheme(const Theme &newTheme)
{
    // The theme either brings both icons itself or has them built from the system folder icon, the
    // finished one with the theme's overlay on top.
    if (!newTheme.sidebarIcons.useSystemFolderIcons) {
        m_folderIcon = newTheme.navigationTree.folderIcon;
        m_finishedFolderIcon = newTheme.navigationTree.folderReadIcon;
        return;
    }
    m_folderIcon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    m_finishedFolderIcon = folderIconWithOverlay(newTheme.sidebarIcons.folderReadOverlay);
}

void emitDataChangedRecursively(QAbstractItemModel *model, const QModelIndex &parent, int role)
{
    const int rows = model->rowCount(parent);
    // Also ends the recursion; with no rows the signal below would be given an invalid last index.
    if (rows == 0)
        return;
    // A dataChanged range must lie under one parent, so each folder with children gets its own
    // signal. Three top-level folders, one of them with two subfolders, make two signals.
    emit model->dataChanged(model->index(0, 0, parent), model->index(rows - 1, 0, parent), { role });
    for (int row = 0; row < rows; ++row)
        emitDataChangedRecursively(model, model->index(row, 0, parent), role);
}

QIcon folderIconWithOverlay(const QPixmap &overlay)
{
    const QIcon folder = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    QIcon icon;
    // Builds one pixmap for each pair of mode and state, four in all, so that the mark also shows
    // on selected rows.
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Selected }) {
        for (const QIcon::State state : { QIcon::Off, QIcon::On }) {
            // Drawn on a transparent canvas: a platform without a folder icon
            // (a bare session) still gets the read mark.
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.drawPixmap(0, 0, folder.pixmap(16, 16, mode, state));
            // At this offset 12 by 9 pixels of the canvas are left, and a larger overlay is cut
            // off at the right and bottom.
            painter.drawPixmap(4, 7, overlay);
            // Painting has to end before the pixmap is handed to the icon.
            painter.end();
            icon.addPixmap(pixmap, mode, state);
        }
    }
    return icon;
}
