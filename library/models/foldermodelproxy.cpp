#include "models/foldermodelproxy.h"

#include "models/folderitem.h"
#include "models/foldermodel.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

FolderModelProxy::FolderModelProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

FolderModelProxy::~FolderModelProxy()
{
    delete rootItem;
}

void FolderModelProxy::setFilterData(QMap<qulonglong, FolderItem *> *items, FolderItem *root)
{
    // The reset rebuilds the mapping under the new filter; dropping the old
    // filter first would rebuild it once more for the whole tree.
    beginResetModel();
    filterEnabled = true;
    filteredItems = items ? *items : QMap<qulonglong, FolderItem *>();
    // The filter is asked for every folder of the tree as it expands: a
    // search of a sorted array stays in the cache, a map's nodes do not.
    filteredIds.clear();
    filteredIds.reserve(filteredItems.size());
    for (auto it = filteredItems.keyBegin(); it != filteredItems.keyEnd(); ++it)
        filteredIds.push_back(*it);
    FolderItem *previous = std::exchange(rootItem, root);
    endResetModel();
    // Nothing refers to the previous result's nodes any more; freeing a tree
    // of every folder takes milliseconds the window need not wait for.
    if (previous)
        QThreadPool::globalInstance()->start([previous] { delete previous; });
}

void FolderModelProxy::clear()
{
    filterEnabled = false;
    filteredItems.clear();
    filteredIds.clear();
    invalidate();
}

Qt::ItemFlags FolderModelProxy::flags(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    const Qt::ItemFlags flags = sourceModel() ? sourceModel()->flags(source) : Qt::NoItemFlags;
    // While a result shows, the tree is expanded whole: a folder without
    // subfolders said to have none is not stored as expanded, which for a
    // tree of mostly such folders is most of the expansion's work.
    if (!filterEnabled || !source.isValid() || sourceModel()->hasChildren(source))
        return flags;
    return flags | Qt::ItemNeverHasChildren;
}

bool FolderModelProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!filterEnabled)
        return true;
    if (filteredIds.empty())
        return false;
    const auto accepted
            = [this](qulonglong id) { return std::binary_search(filteredIds.cbegin(), filteredIds.cend(), id); };
    // Asked for every folder of the tree while a result shows: the id is read
    // from the folder model's node rather than through a QVariant.
    if (qobject_cast<const FolderModel *>(sourceModel())) {
        if (sourceParent.isValid()) {
            const FolderItem *child = static_cast<const FolderItem *>(sourceParent.internalPointer())->child(sourceRow);
            return child && accepted(qulonglong(child->folder.id));
        }
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        return index.isValid()
                && accepted(qulonglong(static_cast<const FolderItem *>(index.internalPointer())->folder.id));
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QVariant id = index.isValid() ? index.data(FolderModel::IdRole) : QVariant();
    return id.isValid() && accepted(id.toULongLong());
}
