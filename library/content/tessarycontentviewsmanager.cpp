#include "content/tessarycontentviewsmanager.h"

#include "actions/librarywindowactions.h"
#include "comics_views/classiccomicsview.h"
#include "comics_views/comicsview.h"
#include "empty_pages/comicsviewtransition.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "info_view/infocomicsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/headermodel.h"
#include "models/comicmodel.h"
#include "window/librarywindow.h"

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

TessaryContentViewsManager::TessaryContentViewsManager(QSettings *settings, LibraryWindow *parent)
    : QObject(parent)
    , libraryWindow(parent)
    , comicsViewsStack(new QStackedWidget)
    , viewSettings(settings)
{
    comicsViewsStack->setObjectName(QStringLiteral("comicsViewsStack"));
    grid = new GridComicsView;

    switch (settings->value(statusKey).toInt()) {
    case Tessary::Flow:
        comicsView = comicsViewFor(Tessary::Flow);
        comicsViewStatus = Tessary::Flow;
        break;
    case Tessary::Info:
        comicsView = comicsViewFor(Tessary::Info);
        comicsViewStatus = Tessary::Info;
        break;
    default:
        comicsView = grid;
        comicsViewStatus = Tessary::Grid;
        break;
    }
    connectComicsViewConnections(comicsView);
    // The window hands its toolbar to the current view once it has built it.
    toolBarOwner = comicsView;
    checkSelectorAction(comicsViewStatus);

    transitionPage = new ComicsViewTransition;
    emptyLabelPage = new EmptyLabelWidget;
    emptySpecialListPage = new EmptySpecialListWidget;
    emptyReadingListPage = new EmptyReadingListWidget;
    emptyListFolderPage = new EmptyListFolderWidget;
    emptyFolderPage = new EmptyFolderWidget;
    noSearchResultsPage = new NoSearchResultsWidget;
    for (QWidget *page : { static_cast<QWidget *>(transitionPage), static_cast<QWidget *>(emptyLabelPage),
                           static_cast<QWidget *>(emptySpecialListPage), static_cast<QWidget *>(emptyReadingListPage),
                           static_cast<QWidget *>(emptyListFolderPage), static_cast<QWidget *>(emptyFolderPage),
                           static_cast<QWidget *>(noSearchResultsPage) })
        comicsViewsStack->addWidget(page);
    ensureInStack(comicsView);
    ensureInStack(grid);
    comicsViewsStack->setCurrentWidget(comicsView);

    initTheme(this);
}

void TessaryContentViewsManager::applyTheme(const Theme &current)
{
    updateViewSelectorIcon(current);
}

ContentViewState TessaryContentViewsManager::captureCurrentViewState()
{
    if (auto *view = qobject_cast<ComicsView *>(comicsViewsStack->currentWidget()))
        return view->currentViewState();
    return ContentViewState();
}

void TessaryContentViewsManager::updateCurrentComicView()
{
    if (comicsViewsStack->currentWidget() == comicsView)
        comicsView->updateCurrentComicView();
}

void TessaryContentViewsManager::toggleComicsView()
{
    const int next = nextStatus(comicsViewStatus);
    if (next < 0)
        return;
    const ContentViewState state = captureCurrentViewState();
    if (comicsViewsStack->currentWidget() != comicsView) {
        switchToComicsViewStatus(static_cast<Tessary::ComicsViewStatus>(next), state);
        return;
    }
    QTimer::singleShot(0, this, &TessaryContentViewsManager::showComicsViewTransition);
    // The next view is taken when the switch runs, so two quick toggles go
    // two steps along the cycle.
    QTimer::singleShot(switchDelayMs, this, [this, state] { switchToNextComicsView(state); });
}

void TessaryContentViewsManager::selectComicsView(Tessary::ComicsViewStatus status)
{
    if (status == comicsViewStatus)
        return;
    const ContentViewState state = captureCurrentViewState();
    if (comicsViewsStack->currentWidget() != comicsView) {
        switchToComicsViewStatus(status, state);
        return;
    }
    QTimer::singleShot(0, this, &TessaryContentViewsManager::showComicsViewTransition);
    QTimer::singleShot(switchDelayMs, this, [this, status, state] { switchToComicsViewStatus(status, state); });
}

void TessaryContentViewsManager::focusComicsViewViaShortcut()
{
    if (auto *view = qobject_cast<ComicsView *>(comicsViewsStack->currentWidget()))
        view->focusView(Qt::ShortcutFocusReason);
}

void TessaryContentViewsManager::switchToNextComicsView(ContentViewState viewState)
{
    const int next = nextStatus(comicsViewStatus);
    if (next >= 0)
        switchToComicsViewStatus(static_cast<Tessary::ComicsViewStatus>(next), viewState);
}

void TessaryContentViewsManager::switchToComicsViewStatus(Tessary::ComicsViewStatus status, ContentViewState viewState)
{
    if (status != comicsViewStatus) {
        switchToComicsView(comicsView, comicsViewFor(status), viewState);
        comicsViewStatus = status;
        updateViewSelectorIcon(theme);
        checkSelectorAction(status);
        viewSettings->setValue(statusKey, int(status));
    }
    if (comicsViewsStack->currentWidget() == transitionPage)
        showComicsView();
}

ComicsView *TessaryContentViewsManager::comicsViewFor(Tessary::ComicsViewStatus status)
{
    switch (status) {
    case Tessary::Flow:
        if (!classic)
            classic = new ClassicComicsView;
        return classic;
    case Tessary::Info:
        if (!info)
            info = new InfoComicsView;
        return info;
    default:
        return grid;
    }
}

void TessaryContentViewsManager::switchToComicsView(ComicsView *from, ComicsView *to, ContentViewState viewState)
{
    disconnectComicsViewConnections(from);
    from->saveLayout();
    from->hide();

    comicsView = to;
    connectComicsViewConnections(to);
    setToolBarOwner(to);

    comicsViewsStack->removeWidget(from);
    ensureInStack(to);

    ComicModel *model = libraryWindow->comicModel();
    to->setModel(model);
    if (!libraryWindow->headerModel()->searchText().isEmpty())
        to->setFilterMode(true);
    to->restoreViewState(viewState);
    if (model)
        libraryWindow->setComicActionsDisabled(model->rowCount() == 0);
}

void TessaryContentViewsManager::setToolBarOwner(ComicsView *view)
{
    if (!view || view == toolBarOwner)
        return;
    if (toolBarOwner)
        toolBarOwner->removeToolBarActions();
    view->setToolBar(libraryWindow->comicsToolbar());
    toolBarOwner = view;
}

void TessaryContentViewsManager::setViewSelectorEnabled(bool enabled)
{
    LibraryWindowActions *actions = libraryWindow->actions();
    for (QAction *action :
         { actions->toggleComicsViewAction, actions->gridViewAction, actions->flowViewAction, actions->infoViewAction })
        action->setEnabled(enabled);
}

void TessaryContentViewsManager::updateViewSelectorIcon(const Theme &current)
{
    QIcon icon;
    switch (comicsViewStatus) {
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
    libraryWindow->actions()->toggleComicsViewAction->setIcon(icon);
}

void TessaryContentViewsManager::checkSelectorAction(Tessary::ComicsViewStatus status)
{
    LibraryWindowActions *actions = libraryWindow->actions();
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

void TessaryContentViewsManager::ensureInStack(ComicsView *view)
{
    if (comicsViewsStack->indexOf(view) < 0)
        comicsViewsStack->addWidget(view);
}

void TessaryContentViewsManager::showStackWidget(QWidget *widget, bool viewSelectorEnabled)
{
    comicsViewsStack->setCurrentWidget(widget);
    setViewSelectorEnabled(viewSelectorEnabled);
}

void TessaryContentViewsManager::showComicsViewTransition()
{
    comicsViewsStack->setCurrentWidget(transitionPage);
}

void TessaryContentViewsManager::showComicsView()
{
    setToolBarOwner(comicsView);
    if (comicsView != grid)
        disconnectComicsViewConnections(grid);
    showStackWidget(comicsView, true);
    if (TessarySideBar *sideBar = libraryWindow->sideBar())
        sideBar->update();
}

void TessaryContentViewsManager::showFoldersOnlyGrid()
{
    setToolBarOwner(grid);
    connectComicsViewConnections(grid);
    ensureInStack(grid);
    showStackWidget(grid, false);
}

void TessaryContentViewsManager::unwireIdleGrid(QWidget *page)
{
    if (page != grid && comicsView != grid)
        disconnectComicsViewConnections(grid);
}

void TessaryContentViewsManager::showEmptyLabel(Tessary::LabelColors color)
{
    unwireIdleGrid(emptyLabelPage);
    emptyLabelPage->setColor(color);
    showStackWidget(emptyLabelPage, true);
}

void TessaryContentViewsManager::showEmptySpecialList(ReadingListModel::TypeSpecialList type)
{
    unwireIdleGrid(emptySpecialListPage);
    int kind = EmptySpecialListWidget::None;
    QString text;
    switch (type) {
    case ReadingListModel::Reading:
        kind = EmptySpecialListWidget::Reading;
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
    if (kind != EmptySpecialListWidget::None) {
        emptySpecialListPage->kind = kind;
        emptySpecialListPage->iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(theme, kind));
        emptySpecialListPage->titleLabel->setText(text);
    }
    showStackWidget(emptySpecialListPage, true);
}

void TessaryContentViewsManager::showEmptyReadingList()
{
    unwireIdleGrid(emptyReadingListPage);
    showStackWidget(emptyReadingListPage, true);
}

void TessaryContentViewsManager::showEmptyListFolder()
{
    unwireIdleGrid(emptyListFolderPage);
    showStackWidget(emptyListFolderPage, true);
}

void TessaryContentViewsManager::showEmptyFolder()
{
    unwireIdleGrid(emptyFolderPage);
    showStackWidget(emptyFolderPage, false);
}

void TessaryContentViewsManager::showNoSearchResults()
{
    unwireIdleGrid(noSearchResultsPage);
    showStackWidget(noSearchResultsPage, true);
}

