/*
 * Serves a flat list of groups to a view, one row per group in the order they were added. Groups
 * are appended but not removed, so a row number keeps meaning the same group. A view's current
 * index is turned into that group's actions by getActions.
 */
#include "gui/shortcuts/actionsgroupsmodel.h"

ActionsGroupsModel::ActionsGroupsModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void ActionsGroupsModel::addActionsGroup(const ActionsGroup &group)
{
    const int row = static_cast<int>(m_groups.size());
    // The new row's number is the size before the append: with two groups stored, row 2 is
    // announced. Views need the begin call before the list changes and the end call after it.
    beginInsertRows(QModelIndex(), row, row);
    m_groups.append(group);
    endInsertRows();
}

QList<QAction *> ActionsGroupsModel::getActions(const QModelIndex &index) const
{
    // An invalid index, as when no group is current, gives an empty list.
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    return m_groups.at(index.row()).actions;
}

void ActionsGroupsModel::setGroupIcon(int row, const QIcon &icon)
{
    if (row < 0 || row >= m_groups.size())
        return;
    m_groups[row].icon = icon;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, { Qt::DecorationRole });
}

QModelIndex ActionsGroupsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_groups.size())
        return {};
    return createIndex(row, column);
}

QModelIndex ActionsGroupsModel::parent(const QModelIndex &) const
{
    return {};
}

int ActionsGroupsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

int ActionsGroupsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ActionsGroupsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const ActionsGroup &group = m_groups.at(index.row());
    if (role == Qt::DisplayRole)
        return group.name;
    if (role == Qt::DecorationRole)
        return group.icon;
    return {};
}
