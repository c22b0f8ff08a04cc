#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class QAction;

// The one registry of editable keyboard shortcuts of a windowed program: the
// default key sequence per action id, the user's choices in the group
// "shortcuts" of the program's settings file, and the actions whose keys can
// be edited (the shortcut editor refuses a key one of them already has).
//
// Stored form: one key per action id, its value the sequence as portable text
// ("Ctrl+Shift+Left"); an empty value means no shortcut, a missing key the
// program's default. Main thread only.
class ShortcutsManager
{
public:
    static ShortcutsManager &instance();

    ShortcutsManager(const ShortcutsManager &) = delete;
    ShortcutsManager &operator=(const ShortcutsManager &) = delete;

    // The stored sequence of the id as portable text, else its default (empty
    // when it has none). Reads the file anew on every call.
    QString getShortcut(const QString &name) const;
    // getShortcut parsed, ready to set on the action.
    QKeySequence shortcutFor(const QString &name) const;
    // Writes the action's current shortcut under the id in its data.
    void saveShortcut(QAction *action) const;
    // Gives the action its id's default again and forgets the stored choice,
    // so the id follows the default from now on.
    void restoreDefaultShortcut(QAction *action) const;

    QKeySequence defaultShortcut(const QString &name) const { return m_defaults.value(name); }
    QMap<QString, QKeySequence> defaultShortcuts() const { return m_defaults; }

    // Replaces the list of editable actions (not owned; a destroyed action
    // drops out of it by itself).
    void registerActions(const QList<QAction *> &actions);
    QList<QAction *> getActions() const;

    // The program's settings file: "TessaryLibrary.ini" or "Tessary.ini" in
    // the application's local data folder.
    static QString settingsFilePath();

private:
    ShortcutsManager();
    void registerDefaultShortcuts();

    QMap<QString, QKeySequence> m_defaults;
    QList<QPointer<QAction>> m_actions;
};
