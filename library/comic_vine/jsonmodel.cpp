/*
 * Supplies the index, parent and flag rules of a table without child rows, shared by JSONModel and
 * the local comics model.
 */
#include "jsonmodel.h"

bool FlatTable::hasCell(const QAbstractItemModel &model, int row, int column, const QModelIndex &parent)
{
    // A valid parent is refused first, since a cell here has no children; rowCount() and
    // columnCount() are asked for the top level.
    return !parent.isValid() && row >= 0 && column >= 0 && row < model.rowCount() && column < model.columnCount();
}

Qt::ItemFlags FlatTable::flags(const QModelIndex &index)
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QModelIndex JSONModel::index(int row, int column, const QModelIndex &parent) const
{
    return FlatTable::hasCell(*this, row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex JSONModel::parent(const QModelIndex &) const
{
    return {};
}

Qt::ItemFlags JSONModel::flags(const QModelIndex &index) const
{
    return FlatTable::flags(index);
}
