#pragma once

#include "gui/shortcuts/actionrow.h"
#include "gui/themes/programtheme.h"

class QAction;

namespace Tessary {

class MainWindowViewer;

// The shortcut editor's groups of the viewer, in the editor's order.
enum class ShortcutGroup { Comics, General, MagnifyingGlass, PageAdjustment, Reading };

// A row of the viewer's action table (MainWindowViewer::actionRows) and what
// wires its action to the window: its trigger, and any state it shows.
struct ViewerActionRow : ActionRows::ActionRow<ShortcutGroup>
{
    void (*wire)(MainWindowViewer &window, QAction *action);
};

using ViewerShortcutGroupRow = ActionRows::GroupRow<ShortcutGroup, ViewerShortcutsIconsTheme>;

} // namespace Tessary
