// The window's operations that follow the current library: its list, the
// models attached to the trees, the current folder and selection, the comic
// actions and the content header's title.

#include "window/librarywindow.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/headermodel.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_management/librarymanagementcoordinator.h"
#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "operation_pages/importwidget.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolBar>

#include <algorithm>

// The names and paths come from the stored list, and the selector's current text then decides
// which library the context holds. With no library stored that text is empty and the context gets
// an empty library.
void LibraryWindow::loadLibraries()
{
    m_libraries->load();
    for (const QString &name : m_libraries->getNames())
        m_sideBar->selectedLibrary()->addItem(name, m_libraries->getPath(name));
    updateCurrentLibrary();
}

// Used for a new library and for one created again under a listed name. The order matters: select
// the entry, bring the context up to date, then load by name.
void LibraryWindow::selectAddedLibrary(const QString &libraryName, const QString &libraryPath)
{
    TessaryLibraryListWidget *selector = m_sideBar->selectedLibrary();
    {
        // The library is opened once, here, not again by the selection.
        QSignalBlocker blocker(selector);
        // A library created again is listed already.
        if (selector->findText(libraryName) < 0)
            selector->addItem(libraryName, libraryPath);
        // Looked up again, since the entry may have just been added or may have been there from
        // before.
        selector->setCurrentIndex(selector->findText(libraryName));
    }
    // Its close empties both fields and disables its accept button.
    m_addLibraryDialog->close();
    // The blocked selector has told nobody about the new choice, so the context would still
    // describe the previous library while the new one loads.
    updateCurrentLibrary();
    m_libraryCoordinator->loadLibrary(libraryName);
}

// A name that is not listed gives -1 and removes nothing. After the last library the trees are
// detached as well, so that they do not go on showing its folders and lists.
void LibraryWindow::removeLibraryFromList(const QString &libraryName, bool librariesEmpty)
{
    TessaryLibraryListWidget *selector = m_sideBar->selectedLibrary();
    const int index = selector->findText(libraryName);
    if (index >= 0)
        selector->removeItem(index);
    if (librariesEmpty) {
        detachViews();
        disableAllActionGroups();
        showNoLibrariesWidget();
    }
}

void LibraryWindow::handleLibraryRenamed(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    m_sideBar->selectedLibrary()->renameCurrentLibrary(newName);
    // Id, uuid and path are looked up by name, so m_libraries must already hold the library under
    // its new name when this is called.
    updateCurrentLibrary();
    // The header shows the library's name only while no folder is chosen. With a folder open, its
    // title is the folder's and stays.
    if (!m_context->treeCurrentFolder().isValid())
        m_headerModel->setFolderName(newName);
}

// The pages of the main stack are 0 for the library's content, 1 for no libraries and 2 for an
// import. Returning to page 0 turns the header on again but none of the actions;
// loadLibraryModels() or enableNeededActions() does that.
void LibraryWindow::showRootWidget()
{
    m_headerModel->setEnabled(true);
    m_headerModel->setSearchEnabled(true);
    m_mainStack->setCurrentIndex(0);
}

void LibraryWindow::showNoLibrariesWidget()
{
    disableAllActionGroups();
    m_headerModel->setSearchEnabled(false);
    m_mainStack->setCurrentIndex(1);
}

void LibraryWindow::showImportingWidget()
{
    disableAllActionGroups();
    m_importWidget->clear();
    m_headerModel->setEnabled(false);
    m_headerModel->setSearchEnabled(false);
    m_mainStack->setCurrentIndex(2);
}

void LibraryWindow::disableAllActionGroups()
{
    m_actions.disableComicsActions(true);
    m_actions.disableLibrariesActions(true);
    m_actions.disableFoldersActions(true);
}

// Only the link between view and model is cut. The models keep their rows until they are filled
// again, so a row count above zero does not prove that a tree shows anything.
void LibraryWindow::detachViews()
{
    m_contentViewsManager->comicsView()->setModel(nullptr);
    m_sideBar->foldersView()->setModel(nullptr);
    m_sideBar->readingListsView()->setModel(nullptr);
}

// Rebuilds the context's library from the selector's text. Fields that cannot be found keep their
// defaults: an empty text leaves them all so, and a negative id is not passed on.
void LibraryWindow::updateCurrentLibrary()
{
    LibraryContext::Library library;
    library.name = m_sideBar->selectedLibrary()->currentText();
    if (!library.name.isEmpty()) {
        if (const int id = m_libraries->getId(library.name); id >= 0)
            library.id = LibraryId(id);
        library.uuid = m_libraries->getUuid(library.name);
        library.path = m_libraries->getPath(library.name);
    }
    m_context->setCurrentLibrary(library);
}

// Fills the models, attaches them to the trees, sets the actions and then opens the root folder.
// libraryDataPath is the library's data folder, not the library's own path.
void LibraryWindow::loadLibraryModels(const QString &libraryDataPath, bool readOnly)
{
    // The library's id may have been written since it was chosen.
    updateCurrentLibrary();
    m_folderModel->setupModelData(libraryDataPath);
    m_folderProxy->setSourceModel(m_folderModel);
    m_sideBar->foldersView()->setModel(m_folderProxy);
    m_sideBar->foldersView()->setCurrentIndex(QModelIndex());

    m_readingListModel->setupReadingListsData(libraryDataPath);
    m_readingListProxy->setSourceModel(m_readingListModel);
    m_sideBar->readingListsView()->setModel(m_readingListProxy);

    // The argument means disabled: no top folder gives true and turns the folder actions off,
    // three of them give false.
    m_actions.disableFoldersActions(m_folderModel->rowCount() == 0);
    m_actions.disableLibrariesActions(false);
    // Must follow the call above, which enables the library actions as a group and would undo
    // these exceptions. Full screen changes nothing in the library, so it is given back after the
    // comic actions are disabled.
    if (readOnly) {
        for (QAction *action :
             { m_actions.updateLibraryAction, m_actions.recoverLibraryAccessAction, m_actions.repairLibraryAction,
               m_actions.openContainingFolderAction, m_actions.rescanLibraryForXMLInfoAction })
            action->setEnabled(false);
        setComicActionsDisabled(true);
        m_actions.toggleFullScreenAction->setEnabled(true);
    }
    // checkEmptyFolder() decides by this flag, so it is set before the root folder is opened.
    m_context->setLibraryWritable(!readOnly);
    setRootIndex();
    // Ends a search that was shown for the previous library.
    m_headerModel->setSearchText(QString(), true);
}

// For a library whose content cannot be shown. Everything is disabled first, then the actions that
// can rename, remove, restore or repair it are enabled one by one.
void LibraryWindow::showLibraryManagementOnly()
{
    detachViews();
    disableAllActionGroups();
    for (QAction *action :
         { m_actions.renameLibraryAction, m_actions.removeLibraryAction, m_actions.restoreLibraryAction,
           m_actions.recoverLibraryAccessAction, m_actions.repairLibraryDatabaseAction })
        action->setEnabled(true);
}

// Ends in one of three states: the page for no libraries, the library loaded again, or the
// management actions alone.
void LibraryWindow::handleOperationAborted()
{
    if (m_libraries->getNames().isEmpty()) {
        showNoLibrariesWidget();
        return;
    }
    const QString path = m_context->libraryPath();
    // The operation may have left the database unusable: it is checked again
    // before the trees show it.
    const bool usable = m_context->treesShowLibraryModels() && QFileInfo::exists(libraryDbFilePath(path))
            && DatabaseLifecycle::isLibraryDatabaseValid(path);
    showRootWidget();
    // The writable flag is still the one from the last load, so a library that was read-only is
    // loaded read-only again.
    if (usable)
        loadLibraryModels(libraryDataFolderPath(path), !m_context->libraryWritable());
    else
        showLibraryManagementOnly();
}

void LibraryWindow::showPackageFailure(const QString &error)
{
    QMessageBox::critical(this, tr("Package operation failed"),
                          error.isEmpty() ? tr("The covers package operation could not be completed.") : error,
                          QMessageBox::Ok);
}

// Does nothing while the trees are detached, since the models may then hold rows of a library that
// is not shown.
void LibraryWindow::reloadCurrentLibrary()
{
    if (!m_context->treesShowLibraryModels())
        return;
    m_folderModel->reload();
    m_navigationController->refreshCurrentSource();
    enableNeededActions();
}

void LibraryWindow::reloadCurrentFolderComicsContent()
{
    m_navigationController->loadFolderContent(m_context->currentFolder());
    enableNeededActions();
}

// Only a change in the folder being shown needs a reload. Two invalid indexes compare equal, so a
// copy into the root while the root is shown counts too.
void LibraryWindow::reloadAfterCopyMove(const QModelIndex &mi)
{
    if (mi == m_context->currentFolder()) {
        m_folderModel->reload();
        m_navigationController->refreshCurrentSource();
    }
    enableNeededActions();
}

void LibraryWindow::loadCoversFromCurrentModel()
{
    m_contentViewsManager->comicsView()->setModel(m_comicModel);
}

void LibraryWindow::setCurrentLibraryAs(Tessary::FileType fileType)
{
    m_folderModel->updateTreeType(fileType);
}

// Only lifts restrictions: an empty model leaves its group as it was. Comics are enabled through
// setComicActionsDisabled(), so a running update still keeps them off.
void LibraryWindow::enableNeededActions()
{
    if (m_folderModel->rowCount() > 0)
        m_actions.disableFoldersActions(false);
    if (m_comicModel->rowCount() > 0)
        setComicActionsDisabled(false);
    m_actions.disableLibrariesActions(false);
}

// Twelve comics in a writable library enable the comic actions. Twelve in a read-only one leave
// full screen alone enabled. With none, all are disabled and the tree's current folder is opened
// through the navigation.
void LibraryWindow::checkEmptyFolder()
{
    const bool hasComics = m_comicModel->rowCount() > 0;
    if (hasComics && m_context->libraryWritable()) {
        setComicActionsDisabled(false);
        return;
    }
    setComicActionsDisabled(true);
    if (hasComics)
        m_actions.toggleFullScreenAction->setEnabled(true);
    else
        m_navigationController->selectedFolder(m_sideBar->foldersView()->currentIndex());
}

void LibraryWindow::setRootIndex()
{
    if (m_libraries->getNames().isEmpty())
        return;
    // Without the data folder there is nothing to load, so the comics view is emptied instead of
    // keeping the previous comics.
    if (QDir(libraryDataFolderPath(m_context->libraryPath())).exists())
        m_navigationController->selectedFolder(QModelIndex());
    else
        m_contentViewsManager->comicsView()->setModel(nullptr);
    // A view that has never had a model has no selection model. Clearing drops the current index
    // along with the selection, so the tree marks no folder while the root is shown.
    if (QItemSelectionModel *selection = m_sideBar->foldersView()->selectionModel())
        selection->clear();
}

// The argument is a wish: true is followed, but false still ends as disabled while an update runs.
// A coordinator that is not set counts as no update.
void LibraryWindow::setComicActionsDisabled(bool requested)
{
    // An update running in the background may remove the comics the actions
    // would work on.
    const bool disabled
            = requested || (m_librariesUpdateCoordinator && m_librariesUpdateCoordinator->isUpdateRunning());
    m_actions.disableComicsActions(disabled);
    // Enabling works on the whole group, so the views manager then adjusts the actions to what is
    // selected.
    if (!disabled)
        m_contentViewsManager->updateComicActionsForSelection();
    // Depends on there being comics, not on the actions being enabled: in a read-only folder with
    // comics the entries stay visible but disabled.
    setComicToolbarEntriesVisible(m_comicModel->rowCount() > 0);
}

// Safe to repeat: an entry is added only when absent and removed only when present. Each goes in
// just before the stretch, so with A and B both absent the bar ends as A, B, stretch.
void LibraryWindow::setComicToolbarEntriesVisible(bool visible)
{
    if (!m_comicsToolbar || !m_stretchAction)
        return;
    const QList<QAction *> shown = m_comicsToolbar->actions();
    for (QAction *entry : std::as_const(m_comicToolbarEntries)) {
        const bool present = shown.contains(entry);
        if (visible && !present)
            m_comicsToolbar->insertAction(m_stretchAction, entry);
        else if (!visible && present)
            m_comicsToolbar->removeAction(entry);
    }
}

// An invalid index stands for the root, which carries the library's name.
void LibraryWindow::setToolbarTitle(const QModelIndex &modelIndex)
{
    m_headerModel->setFolderName(modelIndex.isValid() ? modelIndex.data().toString()
                                                      : m_sideBar->selectedLibrary()->currentText());
}
