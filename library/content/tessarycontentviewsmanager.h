#pragma once

#include "comics_views/contentviewstate.h"
#include "content/comicsviewstatus.h"
#include "gui/themes/themable.h"
#include "models/readinglistmodel.h"
#include "util/labelcolors.h"

#include <QObject>
#include <QPointer>

class ClassicComicsView;
class ComicsView;
class ComicsViewTransition;
class EmptyFolderWidget;
class EmptyLabelWidget;
class EmptyListFolderWidget;
class EmptyReadingListWidget;
class EmptySpecialListWidget;
class GridComicsView;
class ComicsViewCoordinator;
class ComicsViewMenus;
class InfoComicsView;
class LibraryContext;
class NoSearchResultsWidget;
class QSettings;
class QStackedWidget;
class QWidget;

// The content area of the library window: a stack holding the current comics
// view, the grid when it shows folders or list cards only, the blank page of
// a view switch and the six empty-state pages. It keeps exactly the current
// view wired to the comic model, the actions, the context menus and the
// comic coordinator, and remembers the current view in COMICS_VIEW_STATUS.
//
// A view, once made, lives as long as the stack: one that stops being
// current is unwired, hidden and taken out of the stack's pages (the stack
// stays its parent), and comes back when chosen again. Main thread only.
//
// It learns the models, the actions and the header's search text from the
// library context; the comics tool bar it hands to the current view and the
// side bar it repaints are given at construction and not owned.
class TessaryContentViewsManager
    : public QObject
    , protected Themable
{
    Q_OBJECT

public:
    TessaryContentViewsManager(QSettings *settings, LibraryContext *context, QWidget *comicsToolbar, QWidget *sideBar,
                               QObject *parent = nullptr);

    // The current page's position when it is a comics view, else the
    // default state.
    ContentViewState captureCurrentViewState();
    // The current comics view shows its current comic again, when it is the
    // page shown.
    void updateCurrentComicView();
    // Enables the comic actions that fit the current view's selection.
    void updateComicActionsForSelection();
    // The comics views that exist and are not shown save their layouts (the
    // shown one saves its own when it is closed).
    void saveInactiveViewsLayouts();
    // The comic coordinator and the window's menus (the window builds them
    // after its views); each may be null.
    void setComicManagementCoordinator(ComicsViewCoordinator *coordinator);
    void setLibraryWindowMenus(ComicsViewMenus *menus);

    GridComicsView *gridView() const { return m_grid; }
    // The window puts it into its content pane, which takes it over.
    QStackedWidget *comicsViewsStack() const { return m_comicsViewsStack; }
    // The current comics view; never null.
    ComicsView *comicsView() const { return m_comicsView; }
    Tessary::ComicsViewStatus comicsViewStatus() const { return m_comicsViewStatus; }

public slots:
    void toggleComicsView();
    void selectComicsView(Tessary::ComicsViewStatus status);
    void focusComicsViewViaShortcut();
    void showComicsView();
    void showFoldersOnlyGrid();
    void showEmptyLabel(Tessary::LabelColors color);
    void showEmptySpecialList(ReadingListModel::TypeSpecialList type);
    void showEmptyReadingList();
    void showEmptyListFolder();
    void showEmptyFolder();
    void showNoSearchResults();
    void showComicsViewTransition();
    void disconnectComicsViewConnections(ComicsView *view);
    void connectComicsViewConnections(ComicsView *view);
    void switchToNextComicsView(ContentViewState viewState);
    void switchToComicsViewStatus(Tessary::ComicsViewStatus status, ContentViewState viewState);
    ComicsView *comicsViewFor(Tessary::ComicsViewStatus status);
    void switchToComicsView(ComicsView *from, ComicsView *to, ContentViewState viewState);
    void setToolBarOwner(ComicsView *view);
    void setViewSelectorEnabled(bool enabled);
    void updateViewSelectorIcon(const Theme &theme);
    void ensureInStack(ComicsView *view);
    void showStackWidget(QWidget *widget, bool viewSelectorEnabled);
    void updateComicActionsForCurrentView();

protected:
    void applyTheme(const Theme &current) override;

private:
    void checkSelectorAction(Tessary::ComicsViewStatus status);
    void connectCoordinator(ComicsView *view);
    void disconnectCoordinator(ComicsView *view);
    void connectMenus(ComicsView *view);
    void disconnectMenus(ComicsView *view);
    // Before an empty page: the folders-only grid may have wired the grid.
    void unwireIdleGrid(QWidget *page);

    LibraryContext *m_context;
    QWidget *m_comicsToolbar;
    QWidget *m_sideBar;
    QStackedWidget *m_comicsViewsStack;
    ComicsView *m_comicsView = nullptr;
    Tessary::ComicsViewStatus m_comicsViewStatus = Tessary::Flow;
    QSettings *m_viewSettings;
    ClassicComicsView *m_classic = nullptr;
    GridComicsView *m_grid = nullptr;
    InfoComicsView *m_info = nullptr;
    ComicsView *m_toolBarOwner = nullptr;
    QPointer<ComicsViewCoordinator> m_comicManagementCoordinator;
    QPointer<ComicsViewMenus> m_libraryWindowMenus;

    ComicsViewTransition *m_transitionPage;
    EmptyLabelWidget *m_emptyLabelPage;
    EmptySpecialListWidget *m_emptySpecialListPage;
    EmptyReadingListWidget *m_emptyReadingListPage;
    EmptyListFolderWidget *m_emptyListFolderPage;
    EmptyFolderWidget *m_emptyFolderPage;
    NoSearchResultsWidget *m_noSearchResultsPage;
};
