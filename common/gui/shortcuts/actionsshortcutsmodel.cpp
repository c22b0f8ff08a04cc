/*
 * Presents one group's actions as a three-column table and turns an edited key cell into a new
 * shortcut. Each index carries its QAction pointer, so data, flags and setData reach the action
 * through action() without searching the list. An edit is parsed in setData, checked against the
 * actions registered with ShortcutsManager, and only then set and saved. The actions are not owned
 * and have to stay alive until resetActions replaces them.
 */
#include "gui/shortcuts/actionsshortcutsmodel.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QKeySequence>

namespace {

// A key is kept under the action's id; an action without one could take a
// key only until the program ends, so it takes none.
bool hasId(const QAction *action)
{
    return action && !action->data().toString().isEmpty();
}

} // namespace

ActionsShortcutsModel::ActionsShortcutsModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void ActionsShortcutsModel::resetActions(const QList<QAction *> &actions)
{
    beginResetModel();
    m_actions = actions;
    endResetModel();
}

QAction *ActionsShortcutsModel::action(const QModelIndex &index) const
{
    // The internal pointer is a QAction only in indexes this model made; one from another model
    // would be cast to the wrong type.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<QAction *>(index.internalPointer());
}

void ActionsShortcutsModel::refreshShortcuts()
{
    // With no rows the last index would be for row -1, which is invalid. With five actions the
    // range below runs from row 0 to row 4.
    if (m_actions.isEmpty())
        return;
    emit dataChanged(index(0, ShortcutColumn), index(static_cast<int>(m_actions.size()) - 1, ShortcutColumn));
}

QModelIndex ActionsShortcutsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_actions.size() || column < 0 || column > ShortcutColumn)
        return {};
    return createIndex(row, column, m_actions.at(row));
}

QModelIndex ActionsShortcutsModel::parent(const QModelIndex &) const
{
    return {};
}

int ActionsShortcutsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_actions.size());
}

int ActionsShortcutsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ActionsShortcutsModel::data(const QModelIndex &index, int role) const
{
    const QAction *item = action(index);
    if (!item)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == DescriptionColumn)
            return item->toolTip();
        // This text is also what the delegate opens its editor with, and setData compares it with
        // the same translated "None"; the two places have to change together.
        if (column == ShortcutColumn)
            return item->shortcut().isEmpty() ? tr("None") : item->shortcut().toString(QKeySequence::NativeText);
        return {};
    case Qt::DecorationRole:
        if (column == IconColumn)
            return item->icon();
        return {};
    case Qt::TextAlignmentRole:
        if (column == IconColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (column == DescriptionColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (column == ShortcutColumn && item->shortcut().isEmpty())
            return QBrush(QColor(0xaa, 0xaa, 0xaa));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ActionsShortcutsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ShortcutColumn && hasId(action(index)))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ActionsShortcutsModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    QAction *edited = action(index);
    if (!edited || index.column() != ShortcutColumn || !hasId(edited))
        return false;

    const QString text = value.toString();
    // The editor opens on the cell's text: "None" handed back untouched is no
    // key, not a key named None.
    const QKeySequence shortcut = text == tr("None") ? QKeySequence() : QKeySequence(text, QKeySequence::NativeText);
    // A key the parser did not recognise comes out as Key_unknown. Refusing it here leaves the
    // action and the settings file untouched.
    for (int i = 0; i < shortcut.count(); ++i)
        if (shortcut[i].key() == Qt::Key_unknown)
            return false;

    // An empty sequence skips the search, since any number of actions may be without a key;
    // compared like the others, the second one to be cleared would be refused.
    if (!shortcut.isEmpty()) {
        // The search covers the whole registry, not just m_actions, so a key used in another group
        // is found too. The edited action is passed over, which lets its present key be entered
        // again.
        const QList<QAction *> registered = ShortcutsManager::instance().getActions();
        for (QAction *other : registered) {
            if (other != edited && other->shortcut() == shortcut) {
                emit conflict(text);
                return false;
            }
        }
    }

    // The key has to be on the action before the save, because saveShortcut reads it back from
    // there.
    edited->setShortcut(shortcut);
    ShortcutsManager::instance().saveShortcut(edited);
    emit dataChanged(index, index);
    return true;
}
