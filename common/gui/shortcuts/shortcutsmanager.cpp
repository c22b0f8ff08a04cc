/*
 * Looks up, stores and resets keys by action id. The defaults are loaded once, in the constructor;
 * a lookup tries the settings file first and falls back on them. The id is read from the action's
 * data, so that has to be set before its key is saved or restored.
 */
#include "gui/shortcuts/shortcutsmanager.h"

#include "gui/shortcuts/programshortcuts.h"

#include <QAction>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString shortcutsGroup = QStringLiteral("shortcuts");

QString actionId(const QAction *action)
{
    return action->data().toString();
}

} // namespace

ShortcutsManager &ShortcutsManager::instance()
{
    static ShortcutsManager manager;
    return manager;
}

ShortcutsManager::ShortcutsManager()
{
    registerDefaultShortcuts();
}

void ShortcutsManager::registerDefaultShortcuts()
{
    const QList<QPair<QString, QKeySequence>> table = programDefaultShortcuts();
    for (const auto &entry : table)
        m_defaults.insert(entry.first, entry.second);
}

QString ShortcutsManager::settingsFilePath()
{
    // Qt builds this folder from the organisation and application names, so both have to be set
    // before the first lookup.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
            + programShortcutsSettingsFileName();
}

QString ShortcutsManager::getShortcut(const QString &name) const
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(shortcutsGroup);
    // Presence is tested, not the value: with Ctrl+F as default and an empty value stored, the
    // result is no shortcut.
    if (settings.contains(name))
        return settings.value(name).toString();
    return m_defaults.value(name).toString(QKeySequence::PortableText);
}

QKeySequence ShortcutsManager::shortcutFor(const QString &name) const
{
    return QKeySequence::fromString(getShortcut(name), QKeySequence::PortableText);
}

void ShortcutsManager::saveShortcut(QAction *action) const
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(shortcutsGroup);
    // Portable text does not vary with platform or language, and shortcutFor parses the same
    // format.
    settings.setValue(actionId(action), action->shortcut().toString(QKeySequence::PortableText));
}

void ShortcutsManager::restoreDefaultShortcut(QAction *action) const
{
    const QString id = actionId(action);
    // An id without a default gives an empty sequence here, which clears the action's key.
    action->setShortcut(m_defaults.value(id));
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(shortcutsGroup);
    settings.remove(id);
}

void ShortcutsManager::registerActions(const QList<QAction *> &actions)
{
    m_actions.clear();
    for (QAction *action : actions)
        m_actions.append(action);
}

QList<QAction *> ShortcutsManager::getActions() const
{
    QList<QAction *> actions;
    // A QPointer turns null when its action is destroyed; such entries stay in m_actions and are
    // skipped here.
    for (const QPointer<QAction> &action : m_actions)
        if (action)
            actions.append(action.data());
    return actions;
}
