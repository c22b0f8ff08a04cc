#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QString>

class QAction;

// One topic of the shortcut editor: its name as shown, its icon and its
// actions (not owned).
struct ActionsGroup
{
    QString name;
    QIcon icon;
    QList<QAction *> actions;
};

// The editor's list of groups, one row each, one column.
class ActionsGroupsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ActionsGroupsModel(QObject *parent = nullptr);

    void addActionsGroup(const ActionsGroup &group);
    QList<QAction *> getActions(const QModelIndex &index) const;
    // Replaces a row's icon and tells the views about the decoration alone.
    void setGroupIcon(int row, const QIcon &icon);
    const QList<ActionsGroup> &groups() const { return m_groups; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ActionsGroup> m_groups;
};
