#pragma once

#include "actions/librarywindowactions.h"
#include "db/comicdb.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QModelIndexList>
#include <QUuid>

class ComicModel;
class FolderModel;
class FolderModelProxy;
class HeaderModel;
class LibraryContext;
class LibraryHeader;
class LibrarySearchCoordinator;
class QAction;
class QSettings;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class ReadingListModel;
class ReadingListModelProxy;
class TessaryContentViewsManager;
class TessaryHistoryController;
class TessaryLibraries;
class TessaryNavigationController;
class TessarySideBar;

namespace KDToolBox {
class KDStringSignalDebouncer;
}

// The library manager's main window. It keeps the settings object on
// "TessaryLibrary.ini" with group libraryConfig entered for its whole life
// and the list of libraries; it owns the item models of the current library
// with their proxies, the side bar, the headers, the comics views manager,
// the search coordinator and the navigation and history controllers; it
// takes the servers' reports of outside changes and is installed by main as
// the application's event filter.
//
// The parts it builds learn the open library from its library context and
// ask it for what they need through that context; none of them is handed
// the window.
class LibraryWindow : public QMainWindow
{
    Q_OBJECT

public:
    LibraryWindow();
    ~LibraryWindow() override;

    QSettings *settings() const { return m_settings; }
    TessaryLibraries *libraries() const { return m_libraries; }
    // Every action of the window, built with it (the menus, tool bars and
    // views take theirs from here).
    LibraryWindowActions *actions() { return &m_actions; }

    // What the parts share about the open library.
    LibraryContext *context() const { return m_context; }
    TessaryHistoryController *historyController() const { return m_historyController; }
    FolderModel *folderModel() const { return m_folderModel; }
    FolderModelProxy *folderProxy() const { return m_folderProxy; }
    ComicModel *comicModel() const { return m_comicModel; }
    ReadingListModel *readingListModel() const { return m_readingListModel; }
    ReadingListModelProxy *readingListProxy() const { return m_readingListProxy; }
    HeaderModel *headerModel() const { return m_headerModel; }
    LibraryHeader *libraryHeader() const { return m_libraryHeader; }
    TessarySideBar *sideBar() const { return m_sideBar; }
    QSplitter *sideBarSplitter() const { return m_sideBarSplitter; }
    QStackedWidget *mainStack() const { return m_mainStack; }
    QToolBar *comicsToolbar() const { return m_comicsToolbar; }
    // The tool bar's comic entries as built (without the stretch and what
    // follows it).
    const QList<QAction *> &comicToolbarEntries() const { return m_comicToolbarEntries; }
    TessaryContentViewsManager *contentViewsManager() const { return m_contentViewsManager; }
    LibrarySearchCoordinator *searchCoordinator() const { return m_searchCoordinator; }
    TessaryNavigationController *navigationController() const { return m_navigationController; }

    // The folder path of the library selected in the side bar; empty when
    // unknown.
    QString currentPath();

    // Points the models at the library's data folder and shows its root.
    void loadLibraryModels(const QString &libraryDataPath, bool readOnly);
    // True only while the trees show this window's models through its
    // proxies (not while a library is detached).
    bool viewsShowLibraryModels() const;

public slots:
    void loadLibraries();
    // Shows the library root, or leaves the comics view without a model
    // when the library's data folder is gone; clears the folder selection.
    void setRootIndex();
    QModelIndexList getSelectedComics();
    QModelIndex getCurrentFolderIndex();
    // Disables or enables the comic actions; enabled ones follow the
    // selection of the current comics view.
    void setComicActionsDisabled(bool disabled);
    void setComicToolbarEntriesVisible(bool visible);
    // The content header names the folder or list, or the library for an
    // invalid index.
    void setToolbarTitle(const QModelIndex &modelIndex);

    // A reading app changed the content of a library.
    void updateViewsOnLibraryContentChanged(QUuid libraryId);
    // A reading app changed one comic.
    void updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId);
    // The viewer reported a comic's reading state.
    void updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic);

protected:
    // Sees every event of the application before its target does.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void setupUI();
    void createLayout();
    void createToolBars();
    void createSearchMenu();
    void createConnections();
    QToolButton *createToolButton(const QString &toolTip, const QList<QAction *> &actions);
    // The context follows the library chosen in the side bar.
    void updateCurrentLibrary();

    QSettings *m_settings;
    TessaryLibraries *m_libraries;
    LibraryWindowActions m_actions;
    TessaryHistoryController *m_historyController = nullptr;
    FolderModel *m_folderModel = nullptr;
    FolderModelProxy *m_folderProxy = nullptr;
    ComicModel *m_comicModel = nullptr;
    ReadingListModel *m_readingListModel = nullptr;
    ReadingListModelProxy *m_readingListProxy = nullptr;
    LibraryContext *m_context = nullptr;

    QSplitter *m_sideBarSplitter = nullptr;
    HeaderModel *m_headerModel = nullptr;
    LibraryHeader *m_libraryHeader = nullptr;
    TessarySideBar *m_sideBar = nullptr;
    TessaryContentViewsManager *m_contentViewsManager = nullptr;
    QStackedWidget *m_mainStack = nullptr;

    QToolBar *m_comicsToolbar = nullptr;
    QToolButton *m_organizeButton = nullptr;
    QToolButton *m_typeButton = nullptr;
    QList<QAction *> m_comicToolbarEntries;
    QAction *m_stretchAction = nullptr;

    LibrarySearchCoordinator *m_searchCoordinator = nullptr;
    TessaryNavigationController *m_navigationController = nullptr;
    KDToolBox::KDStringSignalDebouncer *m_searchDebouncer = nullptr;

    bool m_libraryReadOnly = false;
};
