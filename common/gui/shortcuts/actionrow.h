#pragma once

#include <QIcon>
#include <QList>

#include <span>

class QAction;
class QObject;

// The one form in which both programs declare their actions: a table of rows,
// each naming the shortcut editor's group the action is listed in, the id its
// key is stored under, its texts and how it is made. A program's own row
// type adds what it needs to find or wire the action (the library manager the
// member that holds it, the viewer what the action does).
namespace ActionRows {

enum Flag : unsigned {
    NoFlag = 0,
    // Added to the main window, so its key works anywhere in it.
    Window = 1,
    // Window, and its key also reaches the program's other windows.
    ApplicationWide = 2 | Window,
    // One of a set of exclusive view modes; the program puts it in their group.
    ViewMode = 4,
    // An on/off action.
    Checkable = 8,
    // Its key acts only while the widget it was added to has the focus (the
    // viewer's Left and Right, which also move inside a page).
    WidgetKey = 16,
};

template<typename Group> struct ActionRow
{
    Group group;
    const char *id; // null: no id, so no key
    const char *text; // untranslated; null: shown by its icon and tool tip only
    const char *toolTip; // untranslated; null: none
    unsigned flags;
};

// A group of the shortcut editor: its untranslated name and the theme's icon
// for it (a member of the program's icon record).
template<typename Group, typename Icons> struct GroupRow
{
    Group group;
    const char *name;
    QIcon Icons::*icon;
};

// The action of a row, a child of parent: its texts translated in context,
// its id with the key the user chose or the default (ShortcutsManager), on/off
// and its key's reach as the flags say. Adding it to the window or to a
// view-mode group is the program's.
QAction *makeAction(const char *context, const char *id, const char *text, const char *toolTip, unsigned flags,
                    QObject *parent);

template<typename Group> QAction *makeAction(const ActionRow<Group> &row, const char *context, QObject *parent)
{
    return makeAction(context, row.id, row.text, row.toolTip, row.flags, parent);
}

// The actions of the group, in the rows' order; actionOf(row) gives a row's action.
template<typename Row, typename Group, typename ActionOf>
QList<QAction *> groupActions(std::span<const Row> rows, Group group, ActionOf actionOf)
{
    QList<QAction *> members;
    for (const Row &row : rows) {
        if (row.group == group) {
            if (QAction *action = actionOf(row))
                members.append(action);
        }
    }
    return members;
}

} // namespace ActionRows
