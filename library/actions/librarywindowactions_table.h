#pragma once

#include "actions/librarywindowactions.h"

#include "gui/shortcuts/actionrow.h"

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

// NoFlag, Window, ApplicationWide, ViewMode (gui/shortcuts/actionrow.h).
using enum ActionRows::Flag;

// A row of the table and the member of LibraryWindowActions that holds its
// action.
struct Row : ActionRows::ActionRow<Group>
{
    QAction *LibraryWindowActions::*member;
};

std::span<const Row> rows();

// The actions of the group, in its order.
QList<QAction *> groupActions(const LibraryWindowActions &actions, Group group);

// The translation context of the texts.
inline constexpr char context[] = "LibraryWindowActions";

} // namespace LibraryActionTable
