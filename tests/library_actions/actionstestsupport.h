#pragma once

// The action table as the main window makes it: a window, its settings with
// group libraryConfig begun, and the shortcuts file of the program's data
// folder.

#include "actions/librarywindowactions.h"

#include "gui/themetestsupport.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace ActionsTest {

inline void forgetStoredShortcuts()
{
    QFile::remove(ShortcutsManager::settingsFilePath());
}

inline void storeShortcut(const QString &id, const QString &portableText)
{
    QSettings settings(ShortcutsManager::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("shortcuts"));
    settings.setValue(id, portableText);
}

struct Window
{
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    QSettings settings{ ShortcutsManager::settingsFilePath(), QSettings::IniFormat };
    LibraryWindowActions actions;

    explicit Window(bool create = true)
    {
        settings.beginGroup(QStringLiteral("libraryConfig"));
        if (create)
            actions.createActions(widget.get(), &settings);
    }
};

inline QString idOf(const QAction *action)
{
    return action->data().toString();
}

inline QStringList idsOf(const QList<QAction *> &actions)
{
    QStringList ids;
    for (const QAction *action : actions)
        ids.append(idOf(action));
    return ids;
}

// The action with that id among the window's, or null.
inline QAction *actionById(const LibraryWindowActions &actions, const QString &id)
{
    const QList<QAction *> all = actions.allActions();
    for (QAction *action : all)
        if (idOf(action) == id)
            return action;
    return nullptr;
}

} // namespace ActionsTest
