#pragma once

#include "gui/shortcuts/actionsgroupsmodel.h"
#include "gui/themes/themable.h"

#include <QDialog>
#include <QIcon>
#include <QMap>
#include <QString>

#include <functional>

class ActionsShortcutsModel;
class QListView;
class QModelIndex;
class QPushButton;
class QTableView;

// "Shortcuts settings": every editable action by topic, with its key. A new
// key applies to the action and is saved at once; one that another
// registered action has is refused with a warning once the edit is over.
// The owner (a main window) adds the groups and their icons.
class EditShortcutsDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    using GroupIconProvider = std::function<QIcon(const Theme &)>;

    explicit EditShortcutsDialog(QWidget *parent = nullptr);

    void addActionsGroup(const QString &name, const QIcon &icon, const QList<QAction *> &actions);
    // Group name -> the group's icon in a theme, so the icons follow theme
    // changes. Set before the groups are added.
    void setGroupIconProviders(const QMap<QString, GroupIconProvider> &providers);

    QListView *groupsView() const { return m_groupsView; }
    QTableView *actionsView() const { return m_actionsView; }
    ActionsGroupsModel *groupsModel() const { return m_groupsModel; }
    ActionsShortcutsModel *actionsModel() const { return m_actionsModel; }
    QPushButton *restoreDefaultsButton() const { return m_restoreDefaults; }

public slots:
    void loadShortcuts(const QModelIndex &mi, const QModelIndex &mi2);
    void processConflict(const QString &shortcutInConflict);
    // Asks, then gives every registered action its default key.
    void resetToDefaults();
    // The restore itself: every registered action gets its default key, and
    // the stored choices are forgotten, at once.
    void restoreDefaultShortcuts();

protected:
    void applyTheme(const Theme &theme) override;
    void showEvent(QShowEvent *event) override;

private:
    QListView *m_groupsView;
    QTableView *m_actionsView;
    ActionsGroupsModel *m_groupsModel;
    ActionsShortcutsModel *m_actionsModel;
    QPushButton *m_restoreDefaults;
    QMap<QString, GroupIconProvider> m_iconProviders;
};
