// The window's remaining wiring once its parts and coordinators exist: the
// side bar's library choice, the pages, the dialogs and the debounced search.

#include "window/librarywindow.h"

#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "coordinators/librarymanagementcoordinator.h"
#include "coordinators/libraryrepaircoordinator.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/headermodel.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "navigation/tessarynavigationcontroller.h"
#include "operation_pages/importwidget.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "shell/kdstringsignaldebouncer.h"

#include <QAction>

namespace {

constexpr int searchDebounceMs = 400;

} // namespace

void LibraryWindow::createConnections()
{
    connect(m_actions.backAction, &QAction::triggered, m_navigationController, &TessaryNavigationController::backward);
    connect(m_actions.forwardAction, &QAction::triggered, m_navigationController,
            &TessaryNavigationController::forward);
    connect(m_historyController, &TessaryHistoryController::enabledBackward, m_actions.backAction,
            &QAction::setEnabled);
    connect(m_historyController, &TessaryHistoryController::enabledForward, m_actions.forwardAction,
            &QAction::setEnabled);
    connect(m_actions.setRootIndexAction, &QAction::triggered, this, &LibraryWindow::setRootIndex);
    connect(m_actions.expandAllNodesAction, &QAction::triggered, m_sideBar->foldersView, &QTreeView::expandAll);
    connect(m_actions.colapseAllNodesAction, &QAction::triggered, m_sideBar->foldersView, &QTreeView::collapseAll);

    TessaryContentViewsManager *manager = m_contentViewsManager;
    connect(m_actions.focusComicsViewAction, &QAction::triggered, manager,
            &TessaryContentViewsManager::focusComicsViewViaShortcut);
    connect(m_actions.toggleComicsViewAction, &QAction::triggered, manager,
            &TessaryContentViewsManager::toggleComicsView);
    connect(m_actions.gridViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Grid); });
    connect(m_actions.flowViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Flow); });
    connect(m_actions.infoViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Info); });

    connect(m_actions.focusSearchLineAction, &QAction::triggered, m_headerModel, &HeaderModel::requestSearchFocus);
    connect(m_importComicsInfoDialog, &QDialog::finished, this, &LibraryWindow::reloadCurrentLibrary);
    connect(m_importWidget, &ImportWidget::stop, m_libraryCoordinator, &LibraryManagementCoordinator::stop);
    connect(m_importWidget, &ImportWidget::stop, m_repairCoordinator, &LibraryRepairCoordinator::stop);
    // The context learns the choice before the library is opened.
    connect(m_sideBar->selectedLibrary, &TessaryLibraryListWidget::currentIndexChanged, this,
            &LibraryWindow::updateCurrentLibrary);
    connect(m_sideBar->selectedLibrary, &TessaryLibraryListWidget::currentIndexChanged, m_libraryCoordinator,
            &LibraryManagementCoordinator::loadLibrary);

    // The search field's edits reach the search once typing pauses.
    m_searchDebouncer = new KDToolBox::KDStringSignalDebouncer(this);
    m_searchDebouncer->setTimeout(searchDebounceMs);
    connect(m_headerModel, &HeaderModel::searchChanged, m_searchDebouncer,
            &KDToolBox::KDStringSignalDebouncer::throttle);
    connect(m_searchDebouncer, &KDToolBox::KDStringSignalDebouncer::triggered, m_searchCoordinator,
            &LibrarySearchCoordinator::search);
}
