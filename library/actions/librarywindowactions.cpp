/*
 * Builds the main window's actions from the shared row table and hands them out again by group.
 * createActions() makes one QAction for each row and stores it through the row's member pointer,
 * then adds what the rows don't carry: initial states, two icon settings and the new list menu.
 * The list methods go back to the same table and read the same members, so they give usable
 * actions only after createActions() has run.
 */
#include "actions/librarywindowactions.h"

#include "actions/librarywindowactions_table.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QWidget>

namespace {

// The rows hold plain literals, so the lookup happens here at run time. It is done once, while the
// actions are built, so the translator has to be installed before that.
QString translated(const char *text)
{
    return QCoreApplication::translate(LibraryActionTable::context, text);
}

} // namespace

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initActionsResources()
{
    Q_INIT_RESOURCE(library_actions);
}

void LibraryWindowActions::createActions(QWidget *window, QSettings *settings)
{
    using namespace LibraryActionTable;
    initActionsResources();

    viewModeGroup = new QActionGroup(window);
    viewModeGroup->setExclusive(true);

    const ShortcutsManager &shortcuts = ShortcutsManager::instance();
    QList<QAction *> windowActions;
    for (const Row &row : rows()) {
        // The cast gives both branches a common type. The group is itself a child of the window,
        // so the view mode actions are still deleted with it.
        QObject *parent = (row.flags & ViewMode) ? static_cast<QObject *>(viewModeGroup) : window;
        auto *action = new QAction(parent);
        if (row.text)
            action->setText(translated(row.text));
        if (row.toolTip)
            action->setToolTip(translated(row.toolTip));
        if (row.id) {
            const QString id = QLatin1String(row.id);
            action->setData(id);
            action->setShortcut(shortcuts.shortcutFor(id));
        }
        if (row.flags & ViewMode) {
            action->setCheckable(true);
            viewModeGroup->addAction(action);
        }
        // ApplicationWide includes the Window bit (2 | 1 = 3), so the whole mask is compared. A
        // row with just Window gives 1 & 3 = 1, which a plain non-zero test would accept.
        if ((row.flags & ApplicationWide) == ApplicationWide)
            action->setShortcutContext(Qt::ApplicationShortcut);
        // Application-wide rows carry this bit too and are collected as well.
        if (row.flags & Window)
            windowActions.append(action);
        this->*row.member = action;
    }

    backAction->setEnabled(false);
    forwardAction->setEnabled(false);
    showHideMarksAction->setCheckable(true);
    showHideMarksAction->setChecked(true);
    showHideRecentIndicatorAction->setCheckable(true);
    // The indicator counts as on both without settings and when the key is not stored yet.
    showHideRecentIndicatorAction->setChecked(
            settings ? settings->value(QStringLiteral("DISPLAY_RECENTLY_INDICATOR"), true).toBool() : true);
    focusSearchLineAction->setIcon(QIcon(QStringLiteral(":/images/iconSearch.png")));
    addReadingListAction->setIconVisibleInMenu(false);

    // The window owns the menu; newListMenuAction only refers to it. The entries are the same
    // actions used elsewhere, so enabling or disabling one shows here too.
    auto *newListMenu = new QMenu(window);
    newListMenu->addAction(addReadingListAction);
    newListMenu->addAction(addSmartListAction);
    newListMenu->addAction(addListFolderAction);
    newListMenu->addSeparator();
    newListMenu->addAction(importReadingListsAction);
    newListMenuAction->setMenu(newListMenu);

    // A QAction's shortcut works only once the action is added to a widget. Actions without the
    // Window flag are not added here.
    window->addActions(windowActions);

    // These come last because the actions they switch have to exist first.
    disableComicsActions(true);
    disableLibrariesActions(true);
    disableFoldersActions(true);
}

// The rows hold member pointers, not actions, so this object is passed along to resolve them. The
// other group methods work the same way.
QList<QAction *> LibraryWindowActions::comicsGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::Comics);
}

QList<QAction *> LibraryWindowActions::foldersGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::Folders);
}

QList<QAction *> LibraryWindowActions::listsGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::Lists);
}

QList<QAction *> LibraryWindowActions::generalGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::General);
}

QList<QAction *> LibraryWindowActions::librariesGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::Libraries);
}

QList<QAction *> LibraryWindowActions::visualizationGroupActions() const
{
    return LibraryActionTable::groupActions(*this, LibraryActionTable::Group::Visualization);
}

// Follows the table's row order and includes the rows of Group::None, which the group methods
// above leave out.
QList<QAction *> LibraryWindowActions::allActions() const
{
    QList<QAction *> actions;
    for (const LibraryActionTable::Row &row : LibraryActionTable::rows())
        actions.append(this->*row.member);
    return actions;
}
