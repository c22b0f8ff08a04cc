#pragma once

#include <QSortFilterProxyModel>

// What the lists tree shows of the reading-list model: the rows as they are,
// in the model's own order (the tree sets no sort and no filter).
class ReadingListModelProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
};
