#pragma once

#include "gui/themes/programtheme.h"

#include <QList>
#include <QModelIndex>
#include <QModelIndexList>

class ComicManagementCoordinator;
class ComicModel;
class EditShortcutsDialog;
class FolderManagementCoordinator;
class HelpAboutDialog;
class LibraryDatabaseMaintenanceCoordinator;
class LibraryManagementCoordinator;
class LibraryRepairCoordinator;
class LibraryWindow;
class OptionsDialog;
class OrganizeFilesCoordinator;
class QTreeView;
class RecentVisibilityCoordinator;
class RenameLibraryDialog;
class ServerConfigDialog;
class TessaryContentViewsManager;
class TessaryHistoryController;
class TessaryNavigationController;
class QAction;
class QActionGroup;
class QSettings;
class QWidget;

// Every action of the library manager's main window. A plain holder: the
// actions are Qt children of the window (the view modes of viewModeGroup) and
// are read directly by the window, its menus and the comics views. An action
// with an id carries it as its data; the id is the key of its shortcut in the
// settings group "shortcuts". Texts use the translation context
// "LibraryWindowActions".
class LibraryWindowActions
{
public:
    // What the actions' commands reach, in the order they are connected.
    struct Receivers
    {
        TessaryHistoryController *historyController = nullptr;
        TessaryNavigationController *navigationController = nullptr;
        LibraryWindow *window = nullptr;
        HelpAboutDialog *helpAboutDialog = nullptr;
        TessaryContentViewsManager *contentViewsManager = nullptr;
        EditShortcutsDialog *shortcutsDialog = nullptr;
        QTreeView *foldersView = nullptr;
        OptionsDialog *optionsDialog = nullptr;
        ServerConfigDialog *serverConfigDialog = nullptr;
        RecentVisibilityCoordinator *recentVisibilityCoordinator = nullptr;
        FolderManagementCoordinator *folderCoordinator = nullptr;
        ComicManagementCoordinator *comicCoordinator = nullptr;
        OrganizeFilesCoordinator *organizeFilesCoordinator = nullptr;
        LibraryManagementCoordinator *libraryCoordinator = nullptr;
        LibraryDatabaseMaintenanceCoordinator *maintenanceCoordinator = nullptr;
        LibraryRepairCoordinator *repairCoordinator = nullptr;
        RenameLibraryDialog *renameLibraryDialog = nullptr;
    };

    // Builds every action once, with the window as parent, the stored or
    // default shortcuts, and the comic, library and folder actions disabled.
    // The settings are the window's (group libraryConfig begun).
    void createActions(QWidget *window, QSettings *settings);

    // Connects each action once to what carries out its command, and the
    // back and forward actions to the history's state. Called once by the
    // window, after its coordinators and dialogs exist.
    void createConnections(const Receivers &receivers);

    // Enabling is stateless: the last call wins.
    void disableComicsActions(bool disabled);
    void setSelectedComicsActionsEnabled(bool enabled);
    // Each selection action by what the rows support; the two open actions by
    // whether the current row is a comic of the library.
    void updateActionsForCurrentComic(const ComicModel *model, const QModelIndexList &selected,
                                      const QModelIndex &current);
    void disableLibrariesActions(bool disabled);
    void disableFoldersActions(bool disabled);

    // The six groups of the shortcut editor with their theme icons, and the
    // grouped actions as the ones whose keys must not collide.
    void setUpShortcutsManagement(EditShortcutsDialog *editor);
    // The theme's icon on every action that has one.
    void applyTheme(const Theme &theme);

    // The actions in each editor group, in the group's order.
    QList<QAction *> comicsGroupActions() const;
    QList<QAction *> foldersGroupActions() const;
    QList<QAction *> listsGroupActions() const;
    QList<QAction *> generalGroupActions() const;
    QList<QAction *> librariesGroupActions() const;
    QList<QAction *> visualizationGroupActions() const;
    // Every action, grouped ones first.
    QList<QAction *> allActions() const;

    // Comics
    QAction *openComicAction = nullptr;
    QAction *saveCoversToAction = nullptr;
    QAction *setAsReadAction = nullptr;
    QAction *setAsNonReadAction = nullptr;
    QAction *setMangaAction = nullptr;
    QAction *setNormalAction = nullptr;
    QAction *openContainingFolderComicAction = nullptr;
    QAction *renameComicsFilesAction = nullptr;
    QAction *organizeComicsFilesAction = nullptr;
    QAction *resetComicRatingAction = nullptr;
    QAction *selectAllComicsAction = nullptr;
    QAction *editSelectedComicsAction = nullptr;
    QAction *asignOrderAction = nullptr;
    QAction *deleteMetadataAction = nullptr;
    QAction *deleteComicsAction = nullptr;
    QAction *getInfoAction = nullptr;

    // Folders
    QAction *addFolderAction = nullptr;
    QAction *renameFolderAction = nullptr;
    QAction *deleteFolderAction = nullptr;
    QAction *setRootIndexAction = nullptr;
    QAction *expandAllNodesAction = nullptr;
    QAction *colapseAllNodesAction = nullptr;
    QAction *openContainingFolderAction = nullptr;
    QAction *renameFilesAction = nullptr;
    QAction *organizeFilesAction = nullptr;
    QAction *setFolderAsNotCompletedAction = nullptr;
    QAction *setFolderAsCompletedAction = nullptr;
    QAction *setFolderAsReadAction = nullptr;
    QAction *setFolderAsUnreadAction = nullptr;
    QAction *setFolderAsMangaAction = nullptr;
    QAction *setFolderAsNormalAction = nullptr;
    QAction *updateCurrentFolderAction = nullptr;
    QAction *rescanXMLFromCurrentFolderAction = nullptr;
    QAction *setFolderCoverAction = nullptr;
    QAction *deleteCustomFolderCoverAction = nullptr;

    // Lists
    QAction *addReadingListAction = nullptr;
    QAction *addSmartListAction = nullptr;
    QAction *addListFolderAction = nullptr;
    QAction *importReadingListsAction = nullptr;
    QAction *deleteReadingListAction = nullptr;
    QAction *addLabelAction = nullptr;
    QAction *renameListAction = nullptr;

    // General
    QAction *backAction = nullptr;
    QAction *forwardAction = nullptr;
    QAction *focusSearchLineAction = nullptr;
    QAction *focusComicsViewAction = nullptr;
    QAction *helpAboutAction = nullptr;
    QAction *optionsAction = nullptr;
    QAction *serverConfigAction = nullptr;
    QAction *showEditShortcutsAction = nullptr;
    QAction *quitAction = nullptr;

    // Libraries
    QAction *createLibraryAction = nullptr;
    QAction *openLibraryAction = nullptr;
    QAction *exportComicsInfoAction = nullptr;
    QAction *importComicsInfoAction = nullptr;
    QAction *exportLibraryAction = nullptr;
    QAction *importLibraryAction = nullptr;
    QAction *updateLibraryAction = nullptr;
    QAction *backupLibraryAction = nullptr;
    QAction *restoreLibraryAction = nullptr;
    QAction *repairLibraryDatabaseAction = nullptr;
    QAction *recoverLibraryAccessAction = nullptr;
    QAction *repairLibraryAction = nullptr;
    QAction *renameLibraryAction = nullptr;
    QAction *removeLibraryAction = nullptr;
    QAction *rescanLibraryForXMLInfoAction = nullptr;
    QAction *openLibraryFolderAction = nullptr;
    QAction *showLibraryInfoAction = nullptr;

    // Visualization
    QAction *showHideMarksAction = nullptr;
    QAction *showHideRecentIndicatorAction = nullptr;
    QAction *toggleFullScreenAction = nullptr;
    QAction *toggleComicsViewAction = nullptr;

    // In no editor group
    QAction *setAsWesternMangaAction = nullptr;
    QAction *setAsWebComicAction = nullptr;
    QAction *setAsYonkomaAction = nullptr;
    QAction *setFolderAsWesternMangaAction = nullptr;
    QAction *setFolderAsWebComicAction = nullptr;
    QAction *setFolderAsYonkomaAction = nullptr;
    QAction *addToFavoritesAction = nullptr;
    QAction *gridViewAction = nullptr;
    QAction *flowViewAction = nullptr;
    QAction *infoViewAction = nullptr;
    QAction *updateFolderAction = nullptr;
    QAction *newListMenuAction = nullptr;
    QAction *addToMenuAction = nullptr;

    QActionGroup *viewModeGroup = nullptr;

private:
    // The selection actions, in the order they are switched.
    QList<QAction *> selectedComicsActions() const;
};
