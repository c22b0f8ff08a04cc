#pragma once

#include "comics_views/comicsviewmenus.h"
#include "db/comicdb.h"
#include "db/filetype.h"
#include "db/folder.h"
#include "menus/popupmenus.h"
#include "util/libraryid.h"

#include <QModelIndex>
#include <QModelIndexList>
#include <QPoint>
#include <QString>

#include <functional>

class ComicManagementCoordinator;
class FolderManagementCoordinator;
class FolderModel;
class FolderModelProxy;
class LibraryWindowActions;
class OrganizeFilesCoordinator;
class QMenu;
class QTreeView;
class ReadingListModel;
class TessaryContentViewsManager;
class TessaryLibraryListWidget;
struct Theme;

// Every context menu of the library window but the lists side bar's: the
// comics views', a grid folder card's, the continue-reading comic's, the
// folders tree's and the library selector's. Holds only what it is given;
// the menus it pops up are built fresh each time from the shared actions and
// a few actions of its own. The pop-up ones outlive the commands of their
// entries (PopupMenus); the others are run with exec() and live for the call.
// Main thread only.
class LibraryWindowMenus : public ComicsViewMenus
{
    Q_OBJECT

public:
    // The window is the parent of this object and of the pop-up menus; nothing
    // given is owned.
    LibraryWindowMenus(QWidget *window, LibraryWindowActions *actions, TessaryLibraryListWidget *librarySelector,
                       QTreeView *foldersView, TessaryContentViewsManager *viewsManager, FolderModel *folderModel,
                       FolderModelProxy *foldersProxy, ReadingListModel *listsModel,
                       FolderManagementCoordinator *folderCoordinator, ComicManagementCoordinator *comicCoordinator,
                       OrganizeFilesCoordinator *organizeCoordinator, std::function<QModelIndexList()> selectedComics,
                       std::function<LibraryId()> currentLibraryId, std::function<QString()> currentLibraryPath,
                       std::function<const Theme &()> currentTheme);

    // The folders tree's actions, its menu and the grid's menus connected,
    // and the library selector's menu built. Called once.
    void setupMenus();

signals:
    void currentLibraryTypeChangeRequested(Tessary::FileType type);
    // Folder model indexes.
    void folderUpdateRequested(QModelIndex folder);
    void folderXmlRescanRequested(QModelIndex folder);

public slots:
    void showComicsViewContextMenu(QPoint point) override;
    void showComicsItemContextMenu(QPoint point) override;
    // The point is global.
    void showGridFoldersContextMenu(QPoint point, Folder folder);
    void showContinueReadingContextMenu(QPoint point, ComicDB comic);
    // The point is in the folders tree's viewport.
    void showFoldersContextMenu(QPoint point);

private:
    void addFoldersViewActions();
    void buildLibrarySelectorMenu();
    // viewRequest: asked on the view's background rather than on a comic.
    void showComicsContextMenu(QPoint point, bool viewRequest);
    // A fresh "Add to..." submenu: favorites, then the library's labels.
    QMenu *createAddToMenu(QMenu *parent);

    QWidget *m_window;
    LibraryWindowActions *m_actions;
    TessaryLibraryListWidget *m_librarySelector;
    QTreeView *m_foldersView;
    TessaryContentViewsManager *m_viewsManager;
    FolderModel *m_folderModel;
    FolderModelProxy *m_foldersProxy;
    ReadingListModel *m_listsModel;
    FolderManagementCoordinator *m_folderCoordinator;
    ComicManagementCoordinator *m_comicCoordinator;
    OrganizeFilesCoordinator *m_organizeCoordinator;
    std::function<QModelIndexList()> m_selectedComics;
    std::function<LibraryId()> m_currentLibraryId;
    std::function<QString()> m_currentLibraryPath;
    std::function<const Theme &()> m_currentTheme;
    PopupMenus m_popupMenus;
};
