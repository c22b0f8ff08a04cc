// The window's remaining wiring once its parts and coordinators exist: the
// side bar's library choice, the pages, the dialogs and the debounced search.

#include "window/librarywindow.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "headers/headermodel.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "navigation/tessarynavigationcontroller.h"
#include "operation_pages/importwidget.h"
#include "options/optionsdialog.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "shell/kdstringsignaldebouncer.h"

#include <QAction>

namespace {

// Milliseconds without a new edit before a search starts. Letters typed at 0, 150 and 300 ms lead
// to one search at about 700 ms, for the last text.
constexpr int searchDebounceMs = 400;

} // namespace

// Needs setupCoordinators() to have run, because the coordinators' pointers are copied and
// connected here as they stand. A pointer that is still null would give a connection that does
// nothing.
void LibraryWindow::createConnections()
{
    LibraryWindowActions::Receivers receivers;
    receivers.historyController = m_historyController;
    receivers.navigationController = m_navigationController;
    receivers.window = this;
    receivers.helpAboutDialog = m_helpAboutDialog;
    receivers.contentViewsManager = m_contentViewsManager;
    receivers.shortcutsDialog = m_editShortcutsDialog;
    receivers.foldersView = m_sideBar->foldersView();
    receivers.optionsDialog = m_optionsDialog;
    receivers.serverConfigDialog = m_serverConfigDialog;
    // Passes a plain pointer; the window's unique_ptr keeps ownership.
    receivers.recentVisibilityCoordinator = m_recentVisibilityCoordinator.get();
    receivers.folderCoordinator = m_folderCoordinator;
    receivers.comicCoordinator = m_comicCoordinator;
    receivers.organizeFilesCoordinator = m_organizeFilesCoordinator;
    receivers.libraryCoordinator = m_libraryCoordinator;
    receivers.maintenanceCoordinator = m_maintenanceCoordinator;
    receivers.repairCoordinator = m_repairCoordinator;
    receivers.renameLibraryDialog = m_renameLibraryDialog;
    m_actions.createConnections(receivers);

    connect(m_actions.focusSearchLineAction, &QAction::triggered, m_headerModel, &HeaderModel::requestSearchFocus);
    // QDialog emits finished on accept and on reject, so the library is reloaded even when the
    // import dialog is cancelled.
    connect(m_importComicsInfoDialog, &QDialog::finished, this, &LibraryWindow::reloadCurrentLibrary);
    // The same page is shown for library operations and for repairs, so its stop signal goes to
    // both coordinators.
    connect(m_importWidget, &ImportWidget::stop, m_libraryCoordinator, &LibraryManagementCoordinator::stop);
    connect(m_importWidget, &ImportWidget::stop, m_repairCoordinator, &LibraryRepairCoordinator::stop);
    // The context learns the choice before the library is opened.
    connect(m_sideBar->selectedLibrary(), &TessaryLibraryListWidget::currentIndexChanged, this,
            &LibraryWindow::updateCurrentLibrary);
    // Slots connected to one signal run in the order they were connected. Moving this above
    // updateCurrentLibrary would let loadLibrary run while the context still describes the
    // previous library.
    connect(m_sideBar->selectedLibrary(), &TessaryLibraryListWidget::currentIndexChanged, m_libraryCoordinator,
            &LibraryManagementCoordinator::loadLibrary);

    // Comics dropped on the tree are handled by the comic coordinator. Its importRequested signal,
    // wired in connectLibraryCoordinator(), then leads to an update of the destination folder.
    connect(m_sideBar->foldersView(), &TessaryFoldersView::copyComicsToFolder, m_comicCoordinator,
            &ComicManagementCoordinator::copyAndImportComicsToFolder);
    connect(m_sideBar->foldersView(), &TessaryFoldersView::moveComicsToFolder, m_comicCoordinator,
            &ComicManagementCoordinator::moveAndImportComicsToFolder);
    // Changed options are applied by reloadOptions() while the program runs, without a restart.
    connect(m_optionsDialog, &OptionsDialog::optionsChanged, this, &LibraryWindow::reloadOptions);
    connect(m_optionsDialog, &OptionsDialog::editShortcuts, m_editShortcutsDialog, &QWidget::show);

    // The search field's edits reach the search once typing pauses.
    m_searchDebouncer = new KDToolBox::KDStringSignalDebouncer(this);
    m_searchDebouncer->setTimeout(searchDebounceMs);
    // The signal's text goes into the debouncer, not straight to the search coordinator, so
    // half-typed words do not each start a query.
    connect(m_headerModel, &HeaderModel::searchChanged, m_searchDebouncer,
            &KDToolBox::KDStringSignalDebouncer::throttle);
    connect(m_searchDebouncer, &KDToolBox::KDStringSignalDebouncer::triggered, m_searchCoordinator,
            &LibrarySearchCoordinator::search);
    // A smart list's query is previewed through the same debouncer; when its
    // dialog closes, the field's own text is searched again.
    connect(m_readingListCoordinator, &ReadingListManagementCoordinator::searchRequested, m_searchDebouncer,
            &KDToolBox::KDStringSignalDebouncer::throttle);
    // The text is read when the signal arrives, not when the connection is made. Sending it
    // through the debouncer lets it replace a preview query still waiting there, which could
    // otherwise run afterwards and leave the wrong results on screen.
    connect(m_readingListCoordinator, &ReadingListManagementCoordinator::searchFinished, this,
            [this] { m_searchDebouncer->throttle(m_headerModel->searchText()); });
}
