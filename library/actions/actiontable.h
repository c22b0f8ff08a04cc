#pragma once

#include "actions/librarywindowactions.h"

#include <QList>
#include <QString>

#include <span>

class QAction;

// The rows the action table is built from, shared by its creation, its
// editor groups and its enabling rules.
namespace LibraryActionTable {

// The shortcut editor's groups, in the editor's order; None for the actions
// it does not list.
enum class Group { Comics, Folders, Lists, General, Libraries, Visualization, None };

enum Flag : unsigned {
    NoFlag = 0,
    // Added to the main window, so its shortcut works anywhere in it.
    Window = 1,
    // Window, and its shortcut also reaches the program's other windows.
    ApplicationWide = 2 | Window,
    // One of the three exclusive view modes, parented to viewModeGroup.
    ViewMode = 4,
};

struct Row
{
    QAction *LibraryWindowActions::*member;
    Group group;
    const char *id; // null: no id, so no shortcut
    const char *text; // untranslated; null: shown by its icon and tool tip only
    const char *toolTip; // untranslated; null: none
    unsigned flags;
};

std::span<const Row> rows();

// The actions of the group, in its order.
QList<QAction *> groupActions(const LibraryWindowActions &actions, Group group);

// The translation context of the texts.
inline constexpr char context[] = "LibraryWindowActions";

} // namespace LibraryActionTable
