#pragma once

#include <QMap>
#include <QSortFilterProxyModel>

#include <vector>

class FolderItem;

// Between the folder model and the folders tree view: while a search result
// is shown, only the folders of that result (matches and their ancestors).
class FolderModelProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FolderModelProxy(QObject *parent = nullptr);
    ~FolderModelProxy() override;

    // Shows a new result and takes the tree; the caller frees the map object.
    void setFilterData(QMap<qulonglong, FolderItem *> *filteredItems, FolderItem *root);
    // Shows every folder again, without a reset.
    void clear();

    bool isFilterEnabled() const { return filterEnabled; }

    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    FolderItem *rootItem = nullptr;
    QMap<qulonglong, FolderItem *> filteredItems;
    std::vector<qulonglong> filteredIds; // the keys of filteredItems, in order
    bool filterEnabled = false;
};
