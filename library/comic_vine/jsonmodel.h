#pragma once

#include <QAbstractItemModel>
#include <QString>

// A flat table filled once from a Comic Vine reply, before a view shows it.
class JSONModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    virtual void load(const QString &json) = 0;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

// The flat-table rules shared with the local comics model.
namespace FlatTable {
// Whether the model has a cell there (a flat table has no children).
bool hasCell(const QAbstractItemModel &model, int row, int column, const QModelIndex &parent);
Qt::ItemFlags flags(const QModelIndex &index);
} // namespace FlatTable
