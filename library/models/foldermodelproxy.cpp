#include "models/foldermodelproxy.h"

#include "models/folderitem.h"
#include "models/foldermodel.h"

#include <QThreadPool>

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
    invalidate();
}

bool FolderModelProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!filterEnabled)
        return true;
    if (filteredItems.isEmpty())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    // Asked for every folder of the tree while a result shows: the id is read
    // from the folder model's node rather than through a QVariant.
    if (qobject_cast<const FolderModel *>(sourceModel()))
        return filteredItems.contains(qulonglong(static_cast<const FolderItem *>(index.internalPointer())->folder.id));
    const QVariant id = index.data(FolderModel::IdRole);
    return id.isValid() && filteredItems.contains(id.toULongLong());
}
