#pragma once

#include "comics_views/contentviewstate.h"
#include "comics_views/tessarylibrarysourcecontainer.h"

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>

class LibraryContext;
class LibrarySearchCoordinator;
class TessaryContentViewsManager;
class TessaryFoldersView;
class TessaryReadingListsView;

// Turns every request to show a source (a tree click or key move, a folder
// card or list card of the grid, a history entry, a coordinator's refresh)
// into content: it records the history, sets up the comic model, gives the
// grid its source, chooses the page, switches the comic actions and titles
// the content header. Everything it stores and loads is a source-model
// index; proxy indexes only set the trees' current items.
//
// It learns the models, the history and the current library from the
// library context and asks the window through it to disable the comic
// actions, title the content header and show the library root. The two side
// bar trees are given at construction. None of them is owned.
class TessaryNavigationController : public QObject
{
    Q_OBJECT

public:
    TessaryNavigationController(LibraryContext *context, TessaryContentViewsManager *manager,
                                LibrarySearchCoordinator *coordinator, TessaryFoldersView *foldersView,
                                TessaryReadingListsView *readingListsView, QObject *parent = nullptr);

public slots:
    void selectedFolder(const QModelIndex &proxyIndex);
    void navigateToFolder(const QModelIndex &sourceIndex);
    void reselectCurrentFolder();
    void selectedList(const QModelIndex &proxyIndex);
    void reselectCurrentList();
    void reselectCurrentSource();
    void beginCurrentSourceRefresh();
    void cancelCurrentSourceRefresh();
    void refreshCurrentSource();
    void backward();
    void forward();
    void selectedIndexFromHistory(TessaryLibrarySourceContainer sourceContainer);
    void loadIndexFromHistory(TessaryLibrarySourceContainer sourceContainer);
    void loadFolderContent(const QModelIndex &folderIndex);
    void loadListContent(const QModelIndex &listIndex);
    void loadSpecialListContent(const QModelIndex &listIndex);
    void loadLabelContent(const QModelIndex &listIndex);
    void loadReadingListContent(const QModelIndex &listIndex);
    void loadSmartListContent(const QModelIndex &listIndex);
    void loadListFolderContent(const QModelIndex &listIndex);
    void openListCard(int listType, qulonglong id);
    // Puts the side bar's marks back on the source shown, after something
    // other than showing a source moved them (a right press selects the list
    // under it for its menu).
    void markShownSource();
    void loadPreviousStatus();
    void reloadRootContinueReading();

private slots:
    void refreshIfListFolderShown();
    // A rename of the list shown (a reading list or label: those are not
    // reloaded for it) retitles the content header.
    void listDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    void setupConnections();
    // The current comics view shows the comic model, or `emptyPage` runs.
    template<typename ShowEmpty> void showComicsOr(ShowEmpty showEmpty);
    // Sets the folders tree's current index without loading it a second time.
    void setFolderTreeCurrent(const QModelIndex &proxyIndex);
    // Titles the content header after the source shown and marks it, and
    // only it, in the side bar.
    void markShownFolder(const QModelIndex &folderIndex);
    void markShownList(const QModelIndex &listIndex);
    void restoreViewStateIfComicsView(const ContentViewState &state);
    // True only while the trees show the context's models through its
    // proxies (not while a library is detached).
    bool viewsShowLibraryModels() const;

    LibraryContext *m_context;
    TessaryContentViewsManager *m_contentViewsManager;
    LibrarySearchCoordinator *m_searchCoordinator;
    TessaryFoldersView *m_foldersView;
    TessaryReadingListsView *m_readingListsView;
    bool m_loadingFromHistory = false;
    ContentViewState m_pendingRefreshState;
    bool m_hasPendingRefreshState = false;
    QPersistentModelIndex m_currentFolderIndex;
    // The list shown; invalid while a folder is.
    QPersistentModelIndex m_shownList;
};
