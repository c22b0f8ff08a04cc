/*
 * Answers what is selected or current by asking the registered views at the moment of the call, so
 * no selection is cached here. Tree indexes are mapped through the proxies, and callers get
 * indexes of the source models. Until setViews has been called the queries find no views and
 * return invalid or empty results.
 */
#include "context/librarycontext.h"

#include "comics_views/comicsview.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

LibraryContext::LibraryContext(QSettings *settings, LibraryWindowActions *actions, TessaryHistoryController *history,
                               HeaderModel *headerModel, const Models &models, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_actions(actions)
    , m_history(history)
    , m_headerModel(headerModel)
    , m_models(models)
{
}

void LibraryContext::setCurrentLibrary(const Library &library)
{
    // Compares every field, so choosing the same library again emits nothing. The new value is
    // stored before the signal, and slots that read the context see the new library.
    if (library == m_library)
        return;
    m_library = library;
    emit currentLibraryChanged(m_library.name, m_library.uuid);
}

void LibraryContext::setViews(Views views)
{
    m_views = std::move(views);
}

// Although const, this can change the selection in the view.
QModelIndexList LibraryContext::selectedComics() const
{
    ComicsView *view = m_views.comicsView ? m_views.comicsView() : nullptr;
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    if (!selection)
        return {};
    QModelIndexList rows = selection->selectedRows(0);
    // selectedRows follows the order of selection, not of rows: comics picked as 4, 1, 3 are
    // returned as 1, 3, 4.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    if (rows.isEmpty()) {
        view->selectIndex(0);
        rows = selection->selectedRows(0);
    }
    return rows;
}

// Checks both links of each chain, tree to proxy and proxy to source model, as either may be
// detached.
bool LibraryContext::treesShowLibraryModels() const
{
    QAbstractItemView *folders = m_views.foldersTree;
    QAbstractItemView *lists = m_views.listsTree;
    return folders && lists && folders->model() == m_models.folderProxy && lists->model() == m_models.readingListProxy
            && m_models.folderProxy->sourceModel() == m_models.folders
            && m_models.readingListProxy->sourceModel() == m_models.readingLists;
}

QModelIndex LibraryContext::currentFolder() const
{
    if (!treesShowLibraryModels())
        return {};
    // A tree can keep a current item after its selection is cleared, so an empty selection is what
    // stands for the root.
    QItemSelectionModel *selection = m_views.foldersTree->selectionModel();
    if (!selection || selection->selectedRows().isEmpty())
        return {};
    return m_models.folderProxy->mapToSource(m_views.foldersTree->currentIndex());
}

QModelIndex LibraryContext::currentFolderUnlessSearching() const
{
    if (m_views.searchResultsShown && m_views.searchResultsShown())
        return {};
    return currentFolder();
}

// Unlike currentFolder, checks neither the selection nor which model the tree shows.
QModelIndex LibraryContext::treeCurrentFolder() const
{
    if (!m_views.foldersTree)
        return {};
    return m_models.folderProxy->mapToSource(m_views.foldersTree->currentIndex());
}

QModelIndex LibraryContext::currentList() const
{
    QItemSelectionModel *selection = m_views.listsTree ? m_views.listsTree->selectionModel() : nullptr;
    if (!selection || selection->selectedRows().isEmpty())
        return {};
    return m_models.readingListProxy->mapToSource(m_views.listsTree->currentIndex());
}

// With several rows selected this may differ from currentList, which follows the current item.
QModelIndex LibraryContext::firstSelectedList() const
{
    QItemSelectionModel *selection = m_views.listsTree ? m_views.listsTree->selectionModel() : nullptr;
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? QModelIndex() : m_models.readingListProxy->mapToSource(rows.first());
}

QModelIndex LibraryContext::comicsViewCurrentIndex() const
{
    ComicsView *view = m_views.comicsView ? m_views.comicsView() : nullptr;
    return view ? view->currentIndex() : QModelIndex();
}
