/*
 * Decides which page of one stacked widget is on show and moves the comics views in and out of it.
 * A switch by toggle or direct choice first captures the view position, puts up the blank page and
 * then, a moment later, wires and fills the next view before showing it. When no comics view is on
 * show, the switch happens at once behind the page on display. The current view, its status, the
 * tool bar owner and the saved setting change together in the switch functions. The grid has a
 * second role: it can be borrowed to show folders while another view stays current, so the page
 * functions take care to unwire it again.
 */
#include "content/tessarycontentviewsmanager.h"

#include "actions/librarywindowactions.h"
#include "comics_views/classiccomicsview.h"
#include "comics_views/comicsview.h"
#include "context/librarycontext.h"
#include "empty_pages/comicsviewtransition.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "headers/headermodel.h"
#include "info_view/infocomicsview.h"
#include "models/comicmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace {

const QString statusKey = QStringLiteral("COMICS_VIEW_STATUS");
// The blank page is painted before the next view is built and bound.
constexpr int switchDelayMs = 100;

// The next view of the cycle classic, grid, information; -1 for none.
int nextStatus(int status)
{
    switch (status) {
    case Tessary::Flow:
        return Tessary::Grid;
    case Tessary::Grid:
        return Tessary::Info;
    case Tessary::Info:
        return Tessary::Flow;
    default:
        return -1;
    }
}

} // namespace

// Builds the stack with the view named by the stored status already current. The pages and views
// are made without a parent; adding them to the stack gives them one.
TessaryContentViewsManager::TessaryContentViewsManager(QSettings *settings, LibraryContext *context,
                                                       QWidget *comicsToolbar, QWidget *sideBar, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_comicsToolbar(comicsToolbar)
    , m_sideBar(sideBar)
    , m_comicsViewsStack(new QStackedWidget)
    , m_viewSettings(settings)
{
    m_comicsViewsStack->setObjectName(QStringLiteral("comicsViewsStack"));
    // The grid is made whatever the stored status, and before the status is read: the default
    // branch below and comicsViewFor both hand out this pointer, and the folders-only page needs
    // it even when another view is current.
    m_grid = new GridComicsView;

    // A missing setting reads as 0, which is Flow, so a first start opens the classic view. A
    // number outside the enum, such as 7, ends in the default branch and gives the grid.
    switch (settings->value(statusKey).toInt()) {
    case Tessary::Flow:
        m_comicsView = comicsViewFor(Tessary::Flow);
        m_comicsViewStatus = Tessary::Flow;
        break;
    case Tessary::Info:
        m_comicsView = comicsViewFor(Tessary::Info);
        m_comicsViewStatus = Tessary::Info;
        break;
    default:
        m_comicsView = m_grid;
        m_comicsViewStatus = Tessary::Grid;
        break;
    }
    connectComicsViewConnections(m_comicsView);
    // The window hands its toolbar to the current view once it has built it.
    m_toolBarOwner = m_comicsView;
    checkSelectorAction(m_comicsViewStatus);

    // The first page added to an empty stack becomes its current one, which is why the comics view
    // is made current explicitly once all are in.
    m_transitionPage = new ComicsViewTransition;
    m_emptyLabelPage = new EmptyLabelWidget;
    m_emptySpecialListPage = new EmptySpecialListWidget;
    m_emptyReadingListPage = new EmptyReadingListWidget;
    m_emptyListFolderPage = new EmptyListFolderWidget;
    m_emptyFolderPage = new EmptyFolderWidget;
    m_noSearchResultsPage = new NoSearchResultsWidget;
    for (QWidget *page :
         { static_cast<QWidget *>(m_transitionPage), static_cast<QWidget *>(m_emptyLabelPage),
           static_cast<QWidget *>(m_emptySpecialListPage), static_cast<QWidget *>(m_emptyReadingListPage),
           static_cast<QWidget *>(m_emptyListFolderPage), static_cast<QWidget *>(m_emptyFolderPage),
           static_cast<QWidget *>(m_noSearchResultsPage) })
        m_comicsViewsStack->addWidget(page);
    ensureInStack(m_comicsView);
    // Does nothing when the grid is the current view, since the line before has just added it.
    ensureInStack(m_grid);
    m_comicsViewsStack->setCurrentWidget(m_comicsView);
    // Only the grid on show builds its scene; a hidden one catches up when
    // it is shown.
    const auto followShownPage
            = [this] { m_grid->gridModel()->setShown(m_comicsViewsStack->currentWidget() == m_grid); };
    connect(m_comicsViewsStack, &QStackedWidget::currentChanged, this, followShownPage);
    // The connection is made after the first page was chosen, so that change went unnoticed; this
    // call gives the grid its starting state.
    followShownPage();

    initTheme(this);
}

void TessaryContentViewsManager::applyTheme(const Theme &current)
{
    updateViewSelectorIcon(current);
}

// Asks the page on show, not m_comicsView, so a grid showing folders only gives its own position
// too. On the blank page or an empty page the cast fails and the default state is returned.
ContentViewState TessaryContentViewsManager::captureCurrentViewState()
{
    if (auto *view = qobject_cast<ComicsView *>(m_comicsViewsStack->currentWidget()))
        return view->currentViewState();
    return ContentViewState();
}

void TessaryContentViewsManager::updateCurrentComicView()
{
    // Behind an empty page or the folders-only grid the current view is hidden, and is left alone.
    if (m_comicsViewsStack->currentWidget() == m_comicsView)
        m_comicsView->updateCurrentComicView();
}

// Goes one step along the cycle. With the current view on show the change passes through the blank
// page; otherwise there is nothing to cover and the switch is made directly.
void TessaryContentViewsManager::toggleComicsView()
{
    const int next = nextStatus(m_comicsViewStatus);
    if (next < 0)
        return;
    // Taken now because the blank page will be current when the delayed switch runs, and a capture
    // made then would give only the default state.
    const ContentViewState state = captureCurrentViewState();
    if (m_comicsViewsStack->currentWidget() != m_comicsView) {
        switchToComicsViewStatus(static_cast<Tessary::ComicsViewStatus>(next), state);
        return;
    }
    // Both timers run from the event loop with this object as context, so neither fires once the
    // manager is destroyed. The blank page comes up first, and the switch follows after 100 ms.
    QTimer::singleShot(0, this, &TessaryContentViewsManager::showComicsViewTransition);
    // The next view is taken when the switch runs, so two quick toggles go
    // two steps along the cycle.
    QTimer::singleShot(switchDelayMs, this, [this, state] { switchToNextComicsView(state); });
}

// Works like toggleComicsView, but the target is fixed when the user chooses. Choosing the same
// view twice therefore does not go a step further: the later run finds the status already current
// and changes nothing.
void TessaryContentViewsManager::selectComicsView(Tessary::ComicsViewStatus status)
{
    if (status == m_comicsViewStatus)
        return;
    const ContentViewState state = captureCurrentViewState();
    if (m_comicsViewsStack->currentWidget() != m_comicsView) {
        switchToComicsViewStatus(status, state);
        return;
    }
    QTimer::singleShot(0, this, &TessaryContentViewsManager::showComicsViewTransition);
    QTimer::singleShot(switchDelayMs, this, [this, status, state] { switchToComicsViewStatus(status, state); });
}

// Gives focus to the comics view on show, which may be the folders-only grid; on other pages the
// shortcut has no effect.
void TessaryContentViewsManager::focusComicsViewViaShortcut()
{
    if (auto *view = qobject_cast<ComicsView *>(m_comicsViewsStack->currentWidget()))
        view->focusView(Qt::ShortcutFocusReason);
}

void TessaryContentViewsManager::switchToNextComicsView(ContentViewState viewState)
{
    // Computed afresh from the status of this moment. Starting at Flow, a second toggle made while
    // the page is blank moves to Grid at once, and the first toggle's timer then moves on from
    // Grid to Info.
    const int next = nextStatus(m_comicsViewStatus);
    if (next >= 0)
        switchToComicsViewStatus(static_cast<Tessary::ComicsViewStatus>(next), viewState);
}

// Does the whole change of status: view, selector and setting. The status is stored after the view
// has changed but before the icon is updated, because updateViewSelectorIcon reads it from the
// member.
void TessaryContentViewsManager::switchToComicsViewStatus(Tessary::ComicsViewStatus status, ContentViewState viewState)
{
    if (status != m_comicsViewStatus) {
        switchToComicsView(m_comicsView, comicsViewFor(status), viewState);
        m_comicsViewStatus = status;
        updateViewSelectorIcon(theme);
        checkSelectorAction(status);
        m_viewSettings->setValue(statusKey, int(status));
    }
    // Outside the test above, so the blank page is also taken down when the status was already
    // reached. An empty page or the folders-only grid stays on show, and the new view waits behind
    // it.
    if (m_comicsViewsStack->currentWidget() == m_transitionPage)
        showComicsView();
}

// Makes the classic and information views on first request and returns the same object afterwards.
// A new view has no model, wiring or place in the stack yet; switchToComicsView supplies these.
ComicsView *TessaryContentViewsManager::comicsViewFor(Tessary::ComicsViewStatus status)
{
    switch (status) {
    case Tessary::Flow:
        if (!m_classic)
            m_classic = new ClassicComicsView;
        return m_classic;
    case Tessary::Info:
        if (!m_info)
            m_info = new InfoComicsView;
        return m_info;
    default:
        return m_grid;
    }
}

// Takes one view out of service and puts the other in its place, without choosing the page to
// show; that is left to the caller.
void TessaryContentViewsManager::switchToComicsView(ComicsView *from, ComicsView *to, ContentViewState viewState)
{
    disconnectComicsViewConnections(from);
    from->saveLayout();
    from->hide();

    m_comicsView = to;
    connectComicsViewConnections(to);
    setToolBarOwner(to);

    // removeWidget neither deletes the view nor changes its parent, so the pointer kept for it
    // stays valid. The grid leaves the stack this way too, which is why showFoldersOnlyGrid adds
    // it again.
    m_comicsViewsStack->removeWidget(from);
    ensureInStack(to);

    ComicModel *model = m_context->comicModel();
    to->setModel(model);
    // A view left while a search showed was not told when it ended: it
    // would come back filtered, its splitter where the search put it.
    to->setFilterMode(!m_context->headerModel()->searchText().isEmpty());
    // Restored after the model and the filter mode are set, so the position is applied to the
    // content the view is going to show.
    to->restoreViewState(viewState);
    if (model)
        m_context->setComicActionsDisabled(model->rowCount() == 0);
}

// Moves the one comics tool bar between views. The previous owner takes its actions out first, or
// the bar would hold those of both views. Nothing happens when the view owns it already.
void TessaryContentViewsManager::setToolBarOwner(ComicsView *view)
{
    if (!view || view == m_toolBarOwner)
        return;
    if (m_toolBarOwner)
        m_toolBarOwner->removeToolBarActions();
    view->setToolBar(m_comicsToolbar);
    m_toolBarOwner = view;
}

void TessaryContentViewsManager::setViewSelectorEnabled(bool enabled)
{
    LibraryWindowActions *actions = m_context->actions();
    for (QAction *action :
         { actions->toggleComicsViewAction, actions->gridViewAction, actions->flowViewAction, actions->infoViewAction })
        action->setEnabled(enabled);
}

// The toggle button pictures the view it leads to, not the current one: on Flow it shows the grid
// icon. The cases must stay in step with nextStatus.
void TessaryContentViewsManager::updateViewSelectorIcon(const Theme &current)
{
    QIcon icon;
    switch (m_comicsViewStatus) {
    case Tessary::Flow:
        icon = current.mainToolbar.gridIcon;
        break;
    case Tessary::Grid:
        icon = current.mainToolbar.infoIcon;
        break;
    case Tessary::Info:
        icon = current.mainToolbar.flowIcon;
        break;
    }
    m_context->actions()->toggleComicsViewAction->setIcon(icon);
}

// setChecked emits toggled but not triggered, so a slot bound to triggered does not start another
// switch from here.
void TessaryContentViewsManager::checkSelectorAction(Tessary::ComicsViewStatus status)
{
    LibraryWindowActions *actions = m_context->actions();
    switch (status) {
    case Tessary::Flow:
        actions->flowViewAction->setChecked(true);
        break;
    case Tessary::Grid:
        actions->gridViewAction->setChecked(true);
        break;
    case Tessary::Info:
        actions->infoViewAction->setChecked(true);
        break;
    }
}

// The test matters because the grid may already be in the stack, either as the current view or for
// showing folders. Adding a view does not change the page on show.
void TessaryContentViewsManager::ensureInStack(ComicsView *view)
{
    if (m_comicsViewsStack->indexOf(view) < 0)
        m_comicsViewsStack->addWidget(view);
}

void TessaryContentViewsManager::showStackWidget(QWidget *widget, bool viewSelectorEnabled)
{
    m_comicsViewsStack->setCurrentWidget(widget);
    setViewSelectorEnabled(viewSelectorEnabled);
}

// Bypasses showStackWidget on purpose of state: the selector actions stay as they were, so a
// further toggle can arrive while the page is blank.
void TessaryContentViewsManager::showComicsViewTransition()
{
    m_comicsViewsStack->setCurrentWidget(m_transitionPage);
}

// Ends a blank, empty or folders-only page. The current view needs no wiring here, as the
// constructor or switchToComicsView did it; only a grid borrowed for folders has to be unwired,
// and not when it is itself the current view.
void TessaryContentViewsManager::showComicsView()
{
    setToolBarOwner(m_comicsView);
    if (m_comicsView != m_grid)
        disconnectComicsViewConnections(m_grid);
    showStackWidget(m_comicsView, true);
    if (m_sideBar)
        m_sideBar->update();
}

// Borrows the grid without making it current: m_comicsView and the status keep their values, and
// showComicsView gives the tool bar back. The selector is disabled while this page is up.
void TessaryContentViewsManager::showFoldersOnlyGrid()
{
    setToolBarOwner(m_grid);
    connectComicsViewConnections(m_grid);
    ensureInStack(m_grid);
    showStackWidget(m_grid, false);
}

void TessaryContentViewsManager::unwireIdleGrid(QWidget *page)
{
    // A grid that is the current view must stay wired, as showComicsView would not wire it again.
    // The tool bar is not touched here; a borrowed one stays with the grid until another view is
    // given it.
    if (page != m_grid && m_comicsView != m_grid)
        disconnectComicsViewConnections(m_grid);
}

void TessaryContentViewsManager::showEmptyLabel(Tessary::LabelColors color)
{
    unwireIdleGrid(m_emptyLabelPage);
    m_emptyLabelPage->setColor(color);
    showStackWidget(m_emptyLabelPage, true);
}

void TessaryContentViewsManager::showEmptySpecialList(ReadingListModel::TypeSpecialList type)
{
    unwireIdleGrid(m_emptySpecialListPage);
    int kind = EmptySpecialListWidget::None;
    QString text;
    switch (type) {
    case ReadingListModel::Reading:
        kind = EmptySpecialListWidget::Reading;
        // The context is named explicitly because tr() would look the text up under this class
        // instead.
        text = QCoreApplication::translate("EmptySpecialListWidget", "You are not reading anything yet, come on!!");
        break;
    case ReadingListModel::Favorites:
        kind = EmptySpecialListWidget::Favorites;
        text = QCoreApplication::translate("EmptySpecialListWidget", "No favorites");
        break;
    case ReadingListModel::Recent:
        kind = EmptySpecialListWidget::Recent;
        text = QCoreApplication::translate("EmptySpecialListWidget", "There are no recent comics!");
        break;
    }
    // For a type not handled above the page is still shown, with the picture and text it already
    // had.
    if (kind != EmptySpecialListWidget::None) {
        m_emptySpecialListPage->kind = kind;
        m_emptySpecialListPage->iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(theme, kind));
        m_emptySpecialListPage->titleLabel->setText(text);
    }
    showStackWidget(m_emptySpecialListPage, true);
}

// The selector stays enabled here, so the user can change the current view behind this page; it
// appears when showComicsView is next called.
void TessaryContentViewsManager::showEmptyReadingList()
{
    unwireIdleGrid(m_emptyReadingListPage);
    showStackWidget(m_emptyReadingListPage, true);
}

void TessaryContentViewsManager::showEmptyListFolder()
{
    unwireIdleGrid(m_emptyListFolderPage);
    showStackWidget(m_emptyListFolderPage, true);
}

// The only empty page that disables the view selector.
void TessaryContentViewsManager::showEmptyFolder()
{
    unwireIdleGrid(m_emptyFolderPage);
    showStackWidget(m_emptyFolderPage, false);
}

void TessaryContentViewsManager::showNoSearchResults()
{
    unwireIdleGrid(m_noSearchResultsPage);
    showStackWidget(m_noSearchResultsPage, true);
}

void TessaryContentViewsManager::saveInactiveViewsLayouts()
{
    // Views never made are null and are skipped. A view saved its layout when it was switched away
    // from, but the grid may have been shown with folders since then.
    for (ComicsView *view :
         { static_cast<ComicsView *>(m_classic), static_cast<ComicsView *>(m_grid), static_cast<ComicsView *>(m_info) })
        if (view && view != m_comicsView)
            view->saveLayout();
}
