#include "models/foldermodelproxy.h"

#include "models/folderitem.h"
#include "models/foldermodel.h"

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
    clear();
    filterEnabled = true;
    beginResetModel();
    delete rootItem;
    rootItem = root;
    if (items)
        filteredItems = *items;
    endResetModel();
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
    const QVariant id = index.data(FolderModel::IdRole);
    return id.isValid() && filteredItems.contains(id.toULongLong());
}
