#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

class QAction;

// The actions of the group the shortcut editor shows: icon, description (the
// tool tip) and key, one row each. Only the key can be edited; a key another
// registered action already has is refused with conflict().
class ActionsShortcutsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { IconColumn = 0, DescriptionColumn = 1, ShortcutColumn = 2 };

    explicit ActionsShortcutsModel(QObject *parent = nullptr);

    // A model reset, not row signals.
    void resetActions(const QList<QAction *> &actions);
    QAction *action(const QModelIndex &index) const;
    // Every row's key again, after the keys changed behind the model's back.
    void refreshShortcuts();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void conflict(const QString &shortcutInConflict);

private:
    QList<QAction *> m_actions;
};
