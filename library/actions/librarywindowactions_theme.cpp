/*
 * Gives the actions their icons from a theme and hands the grouped actions to the shortcut editor
 * and the shortcuts manager. applyTheme takes the theme from its caller and walks a constant table
 * of members and icon functions, while setUpShortcutsManagement asks ThemeManager for the current
 * theme to make the group icons. Both work through the action members of this object, so the
 * actions must have been created before either is called.
 */
#include "actions/librarywindowactions.h"

#include "actions/librarywindowactions_table.h"

#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "gui/themes/thememanager.h"

#include <QAction>
#include <QIcon>
#include <QMap>

#include <array>
#include <utility>

namespace {

using A = LibraryWindowActions;
using IconOf = QIcon (*)(const Theme &);

// Both parts are independent of any window or theme: the member is applied to an object and the
// function to a theme only when applyTheme runs, so one constant table serves every theme.
struct ThemedIcon
{
    QAction *LibraryWindowActions::*member;
    // A plain function pointer, which a lambda converts to only if it captures nothing. An entry
    // can therefore use just the theme passed to it and cannot keep hold of an old one.
    IconOf icon;
};

// Every action with a recoloured icon and where the theme keeps it. The
// search action's fixed icon and the comics-view toggle's (set by the views
// manager) are not here.
const std::array<ThemedIcon, 48> themedIcons { {
        { &A::openComicAction, [](const Theme &t) { return t.comicsViewToolbar.openInTessaryIcon; } },
        { &A::setAsReadAction, [](const Theme &t) { return t.comicsViewToolbar.setReadIcon; } },
        { &A::setAsNonReadAction, [](const Theme &t) { return t.comicsViewToolbar.setUnreadIcon; } },
        { &A::setMangaAction, [](const Theme &t) { return t.comicsViewToolbar.setMangaIcon; } },
        { &A::setNormalAction, [](const Theme &t) { return t.comicsViewToolbar.setNormalIcon; } },
        { &A::openContainingFolderComicAction, [](const Theme &t) { return t.menuIcons.openContainingFolderIcon; } },
        { &A::selectAllComicsAction, [](const Theme &t) { return t.comicsViewToolbar.selectAllIcon; } },
        { &A::editSelectedComicsAction, [](const Theme &t) { return t.comicsViewToolbar.editComicIcon; } },
        { &A::asignOrderAction, [](const Theme &t) { return t.comicsViewToolbar.assignNumberIcon; } },
        { &A::deleteComicsAction, [](const Theme &t) { return t.comicsViewToolbar.trashIcon; } },
        { &A::getInfoAction, [](const Theme &t) { return t.comicsViewToolbar.getInfoIcon; } },

        { &A::addFolderAction, [](const Theme &t) { return t.sidebarIcons.addNewIcon; } },
        { &A::renameFolderAction, [](const Theme &t) { return t.sidebarIcons.renameListIcon; } },
        { &A::deleteFolderAction, [](const Theme &t) { return t.sidebarIcons.deleteIcon; } },
        { &A::setRootIndexAction, [](const Theme &t) { return t.sidebarIcons.setRootIcon; } },
        { &A::expandAllNodesAction, [](const Theme &t) { return t.sidebarIcons.expandIcon; } },
        { &A::colapseAllNodesAction, [](const Theme &t) { return t.sidebarIcons.collapseIcon; } },
        { &A::openContainingFolderAction, [](const Theme &t) { return t.menuIcons.openContainingFolderIcon; } },
        { &A::updateCurrentFolderAction, [](const Theme &t) { return t.menuIcons.updateCurrentFolderIcon; } },

        { &A::addReadingListAction, [](const Theme &t) { return t.sidebarIcons.addNewIcon; } },
        { &A::deleteReadingListAction, [](const Theme &t) { return t.sidebarIcons.deleteIcon; } },
        { &A::addLabelAction, [](const Theme &t) { return t.sidebarIcons.addLabelIcon; } },
        { &A::renameListAction, [](const Theme &t) { return t.sidebarIcons.renameListIcon; } },

        { &A::backAction, [](const Theme &t) { return t.mainToolbar.backIcon; } },
        { &A::forwardAction, [](const Theme &t) { return t.mainToolbar.forwardIcon; } },
        { &A::helpAboutAction, [](const Theme &t) { return t.mainToolbar.helpIcon; } },
        { &A::optionsAction, [](const Theme &t) { return t.mainToolbar.settingsIcon; } },
        { &A::serverConfigAction, [](const Theme &t) { return t.mainToolbar.serverIcon; } },
        { &A::quitAction, [](const Theme &t) { return t.menuIcons.closeIcon; } },

        { &A::createLibraryAction, [](const Theme &t) { return t.sidebarIcons.newLibraryIcon; } },
        { &A::openLibraryAction, [](const Theme &t) { return t.sidebarIcons.openLibraryIcon; } },
        { &A::exportComicsInfoAction, [](const Theme &t) { return t.menuIcons.exportComicsInfoIcon; } },
        { &A::importComicsInfoAction, [](const Theme &t) { return t.menuIcons.importComicsInfoIcon; } },
        { &A::exportLibraryAction, [](const Theme &t) { return t.menuIcons.exportLibraryIcon; } },
        { &A::importLibraryAction, [](const Theme &t) { return t.menuIcons.importLibraryIcon; } },
        { &A::updateLibraryAction, [](const Theme &t) { return t.menuIcons.updateLibraryIcon; } },
        { &A::renameLibraryAction, [](const Theme &t) { return t.menuIcons.editIcon; } },
        { &A::removeLibraryAction, [](const Theme &t) { return t.menuIcons.removeLibraryIcon; } },
        { &A::openLibraryFolderAction, [](const Theme &t) { return t.menuIcons.openContainingFolderIcon; } },

        { &A::showHideMarksAction, [](const Theme &t) { return t.comicsViewToolbar.showMarksIcon; } },
        { &A::showHideRecentIndicatorAction,
          [](const Theme &t) { return t.comicsViewToolbar.showRecentIndicatorIcon; } },
        { &A::toggleFullScreenAction, [](const Theme &t) { return t.mainToolbar.fullscreenIcon; } },

        { &A::addToFavoritesAction, [](const Theme &t) { return t.readingListIcons.favoritesIcon; } },
        { &A::gridViewAction, [](const Theme &t) { return t.mainToolbar.gridIcon; } },
        { &A::flowViewAction, [](const Theme &t) { return t.mainToolbar.flowIcon; } },
        { &A::infoViewAction, [](const Theme &t) { return t.mainToolbar.infoIcon; } },
        { &A::updateFolderAction, [](const Theme &t) { return t.menuIcons.updateCurrentFolderIcon; } },
        { &A::newListMenuAction, [](const Theme &t) { return t.sidebarIcons.addNewIcon; } },
} };

} // namespace

// It can be called again for each new theme, since setIcon replaces the earlier icon. Actions not
// in the table keep the icon they have.
void LibraryWindowActions::applyTheme(const Theme &theme)
{
    // The parentheses around the member access are needed because -> binds tighter than ->*. The
    // array's size must match its entries: a surplus one would have a null member and a null
    // function.
    for (const ThemedIcon &entry : themedIcons)
        (this->*entry.member)->setIcon(entry.icon(theme));
}

// The editor is used without a check and must not be null. Only the six groups are handed over, so
// actions of group None are neither listed in the editor nor registered by this method.
void LibraryWindowActions::setUpShortcutsManagement(EditShortcutsDialog *editor)
{
    using Provider = EditShortcutsDialog::GroupIconProvider;
    // Each name is used twice, as the key of an icon provider and as the name of the group added
    // below. One constant for both keeps them equal.
    const QString comics = QStringLiteral("Comics");
    const QString folders = QStringLiteral("Folders");
    const QString lists = QStringLiteral("Lists");
    const QString general = QStringLiteral("General");
    const QString libraries = QStringLiteral("Libraries");
    const QString visualization = QStringLiteral("Visualization");

    // The lists share the folders' picture.
    const QList<std::pair<QString, Provider>> providers {
        { comics, [](const Theme &t) { return t.shortcutsIcons.comicsIcon; } },
        { folders, [](const Theme &t) { return t.shortcutsIcons.foldersIcon; } },
        { lists, [](const Theme &t) { return t.shortcutsIcons.foldersIcon; } },
        { general, [](const Theme &t) { return t.shortcutsIcons.generalIcon; } },
        { libraries, [](const Theme &t) { return t.shortcutsIcons.librariesIcon; } },
        { visualization, [](const Theme &t) { return t.shortcutsIcons.visualizationIcon; } },
    };
    // The map serves lookup by name only. It sorts its keys, which would put General and Libraries
    // before Lists, so the groups are added from the list above, which keeps the editor's order.
    QMap<QString, Provider> providerMap;
    for (const auto &provider : providers)
        providerMap.insert(provider.first, provider.second);
    editor->setGroupIconProviders(providerMap);

    // Matched to providers by position: index 2 is Lists there and listsGroupActions() here. A new
    // group must go into both at the same place, as the loop below takes its bound from providers
    // and would read past the end of a shorter list.
    const QList<QList<QAction *>> members {
        comicsGroupActions(),  foldersGroupActions(),   listsGroupActions(),
        generalGroupActions(), librariesGroupActions(), visualizationGroupActions()
    };
    const Theme &current = ThemeManager::instance().currentTheme();
    QList<QAction *> grouped;
    for (qsizetype group = 0; group < providers.size(); ++group) {
        // The icon passed here is made once from the current theme; the provider map given to the
        // editor earlier holds the functions that can make it from another.
        editor->addActionsGroup(providers.at(group).first, providers.at(group).second(current), members.at(group));
        grouped += members.at(group);
    }
    // Done after the loop so that the manager gets the actions of all six groups in a single call,
    // in group order.
    ShortcutsManager::instance().registerActions(grouped);
}
