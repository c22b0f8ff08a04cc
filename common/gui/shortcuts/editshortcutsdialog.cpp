/*
 * Builds the shortcut editor's window and links its two views. The group that becomes current on
 * the left fills the table on the right through loadShortcuts; keys are edited there through
 * EditShortcutItemDelegate, and a refused key comes back from the model as a conflict signal.
 * Restoring the defaults goes past the model, straight to ShortcutsManager, so the table is told
 * to refresh afterwards.
 */
#include "gui/shortcuts/editshortcutsdialog.h"

#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutitemdelegate.h"
#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// The views and the button start without a parent and get one when the layouts and the splitter
// take them in; the models belong to the dialog from the start.
EditShortcutsDialog::EditShortcutsDialog(QWidget *parent)
    : QDialog(parent)
    , m_groupsView(new QListView)
    , m_actionsView(new QTableView)
    , m_groupsModel(new ActionsGroupsModel(this))
    , m_actionsModel(new ActionsShortcutsModel(this))
    , m_restoreDefaults(new QPushButton(tr("Restore defaults")))
{
    auto *layout = new QVBoxLayout(this);
    auto *info = new QLabel(tr("To change a shortcut, double-click the key combination and type the new keys."));
    info->setWordWrap(true);
    layout->addWidget(info);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_groupsView);
    splitter->addWidget(m_actionsView);
    // Spare width goes to the pane at index 1, the actions table.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 200, 400 });
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restoreDefaults);
    layout->addLayout(buttons);

    m_groupsView->setModel(m_groupsModel);
    m_groupsView->setAccessibleName(tr("Groups"));
    m_actionsView->setModel(m_actionsModel);
    m_actionsView->setAccessibleName(tr("Shortcuts"));
    m_actionsView->horizontalHeader()->hide();
    m_actionsView->verticalHeader()->hide();
    m_actionsView->setColumnWidth(ActionsShortcutsModel::IconColumn, 30);
    m_actionsView->setColumnWidth(ActionsShortcutsModel::DescriptionColumn, 360);
    m_actionsView->horizontalHeader()->setStretchLastSection(true);
    m_actionsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_actionsView->setShowGrid(false);
    // The view does not take ownership of a column delegate, so the dialog is made its parent.
    m_actionsView->setItemDelegateForColumn(ActionsShortcutsModel::ShortcutColumn, new EditShortcutItemDelegate(this));

    // setModel creates the selection model, so this connection has to follow it; setting another
    // model later would leave it on the old selection model.
    connect(m_groupsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EditShortcutsDialog::loadShortcuts);
    // The model emits conflict from inside setData, while the editor is still being committed. A
    // message box opened there would run its own event loop in the middle of that; queued, it
    // opens after the edit has closed.
    connect(m_actionsModel, &ActionsShortcutsModel::conflict, this, &EditShortcutsDialog::processConflict,
            Qt::QueuedConnection);
    connect(m_restoreDefaults, &QPushButton::clicked, this, &EditShortcutsDialog::resetToDefaults);

    m_groupsView->setFocus();
    setModal(true);
    setFixedSize(804, 500);
    setWindowTitle(tr("Shortcuts settings"));
    initTheme(this);
}

void EditShortcutsDialog::addActionsGroup(const QString &name, const QIcon &icon, const QList<QAction *> &actions)
{
    m_groupsModel->addActionsGroup({ name, icon, actions });
    // Selecting marks the first row without making it current, so loadShortcuts does not run here.
    // The table stays empty, and this repeats for each added group, until a row becomes current.
    if (m_actionsModel->rowCount() == 0)
        m_groupsView->selectionModel()->select(m_groupsModel->index(0, 0), QItemSelectionModel::Select);
}

void EditShortcutsDialog::setGroupIconProviders(const QMap<QString, GroupIconProvider> &providers)
{
    m_iconProviders = providers;
}

void EditShortcutsDialog::applyTheme(const Theme &newTheme)
{
    const QList<ActionsGroup> &groups = m_groupsModel->groups();
    for (int row = 0; row < groups.size(); ++row) {
        // Providers are found by the exact name the group was added with, so a translated name
        // needs the same translation as its key. A group without a provider keeps its icon. The
        // second test is for an empty std::function, which would throw when called.
        const auto provider = m_iconProviders.constFind(groups.at(row).name);
        if (provider != m_iconProviders.constEnd() && *provider)
            m_groupsModel->setGroupIcon(row, (*provider)(newTheme));
    }
}

void EditShortcutsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The groups list has the focus and makes its first row current when it
    // gets it; where the window system gives no focus, do the same here.
    if (!m_groupsView->currentIndex().isValid() && m_groupsModel->rowCount() > 0)
        m_groupsView->selectionModel()->setCurrentIndex(m_groupsModel->index(0, 0), QItemSelectionModel::NoUpdate);
}

void EditShortcutsDialog::loadShortcuts(const QModelIndex &mi, const QModelIndex &)
{
    m_actionsModel->resetActions(m_groupsModel->getActions(mi));
}

void EditShortcutsDialog::processConflict(const QString &shortcutInConflict)
{
    QMessageBox::warning(this, tr("Shortcut in use"),
                         tr("The shortcut \"%1\" is already assigned to another function").arg(shortcutInConflict),
                         QMessageBox::Ok);
}

void EditShortcutsDialog::resetToDefaults()
{
    // No is the default button, so a stray Return does not discard the user's keys.
    const auto answer = QMessageBox::question(
            this, tr("Restore defaults"),
            tr("Do you want to give every action its default shortcut again? Your own shortcuts will be lost."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        restoreDefaultShortcuts();
}

void EditShortcutsDialog::restoreDefaultShortcuts()
{
    const ShortcutsManager &manager = ShortcutsManager::instance();
    const QList<QAction *> actions = manager.getActions();
    // Keys are set directly on the actions, without the conflict test of setData. Part of the way
    // through, an action may share its key with one whose turn has not come, which that test would
    // refuse.
    for (QAction *action : actions)
        manager.restoreDefaultShortcut(action);
    // Only the group on show needs this; the others read their keys from the actions when they are
    // loaded.
    m_actionsModel->refreshShortcuts();
}
