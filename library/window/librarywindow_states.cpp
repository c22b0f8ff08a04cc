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
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QToolBar>

#include <algorithm>

void LibraryWindow::loadLibraries()
{
    m_libraries->load();
    for (const QString &name : m_libraries->getNames())
        m_sideBar->selectedLibrary->addItem(name, m_libraries->getPath(name));
    updateCurrentLibrary();
}

void LibraryWindow::updateCurrentLibrary()
{
    const QString name = m_sideBar->selectedLibrary->currentText();
    m_context->setCurrentLibrary(name, name.isEmpty() ? QUuid() : m_libraries->getUuid(name));
}

QString LibraryWindow::currentPath()
{
    return m_libraries->getPath(m_sideBar->selectedLibrary->currentText());
}

void LibraryWindow::loadLibraryModels(const QString &libraryDataPath, bool readOnly)
{
    // The library's id may have been written since it was chosen.
    updateCurrentLibrary();
    m_folderModel->setupModelData(libraryDataPath);
    m_folderProxy->setSourceModel(m_folderModel);
    m_sideBar->foldersView->setModel(m_folderProxy);
    m_sideBar->foldersView->setCurrentIndex(QModelIndex());

    m_readingListModel->setupReadingListsData(libraryDataPath);
    m_readingListProxy->setSourceModel(m_readingListModel);
    m_sideBar->readingListsView->setModel(m_readingListProxy);

    m_actions.disableFoldersActions(m_folderModel->rowCount() == 0);
    m_actions.disableLibrariesActions(false);
    if (readOnly) {
        for (QAction *action : { m_actions.updateLibraryAction, m_actions.recoverLibraryAccessAction,
                                 m_actions.repairLibraryAction, m_actions.openLibraryFolderAction,
                                 m_actions.rescanLibraryForXMLInfoAction })
            action->setEnabled(false);
        setComicActionsDisabled(true);
        m_actions.toggleFullScreenAction->setEnabled(true);
    }
    m_libraryReadOnly = readOnly;
    setRootIndex();
    // Ends a search that was shown for the previous library.
    m_headerModel->setSearchText(QString(), true);
}

bool LibraryWindow::viewsShowLibraryModels() const
{
    return m_sideBar->foldersView->model() == m_folderProxy
            && m_sideBar->readingListsView->model() == m_readingListProxy
            && m_folderProxy->sourceModel() == m_folderModel && m_readingListProxy->sourceModel() == m_readingListModel;
}

void LibraryWindow::setRootIndex()
{
    if (m_libraries->getNames().isEmpty())
        return;
    if (QDir(libraryDataFolderPath(currentPath())).exists())
        m_navigationController->selectedFolder(QModelIndex());
    else
        m_contentViewsManager->comicsView()->setModel(nullptr);
    if (QItemSelectionModel *selection = m_sideBar->foldersView->selectionModel())
        selection->clear();
}

QModelIndexList LibraryWindow::getSelectedComics()
{
    ComicsView *view = m_contentViewsManager->comicsView();
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return {};
    QModelIndexList rows = selection->selectedRows(0);
    QLOG_TRACE() << "selection count " << rows.size();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    if (rows.isEmpty()) {
        view->selectIndex(0);
        rows = selection->selectedRows(0);
    }
    return rows;
}

QModelIndex LibraryWindow::getCurrentFolderIndex()
{
    if (!viewsShowLibraryModels())
        return {};
    QItemSelectionModel *selection = m_sideBar->foldersView->selectionModel();
    if (!selection || selection->selectedRows().isEmpty())
        return {};
    return m_folderProxy->mapToSource(m_sideBar->foldersView->currentIndex());
}

void LibraryWindow::setComicActionsDisabled(bool disabled)
{
    m_actions.disableComicsActions(disabled);
    if (!disabled)
        m_contentViewsManager->updateComicActionsForSelection();
    setComicToolbarEntriesVisible(m_comicModel->rowCount() > 0);
}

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

void LibraryWindow::setToolbarTitle(const QModelIndex &modelIndex)
{
    m_headerModel->setFolderName(modelIndex.isValid() ? modelIndex.data().toString()
                                                      : m_sideBar->selectedLibrary->currentText());
}
