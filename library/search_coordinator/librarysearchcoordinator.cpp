#include "search_coordinator/librarysearchcoordinator.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "models/comicmodel.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/folderqueryresultprocessor.h"

#include <QMetaType>
#include <QTreeView>

LibrarySearchCoordinator::LibrarySearchCoordinator(FolderModel *folderModel, FolderModelProxy *folderProxy,
                                                   ComicModel *comicModel, QTreeView *foldersView,
                                                   TessaryContentViewsManager *viewsManager,
                                                   std::function<void()> clearSearchText, QObject *parent)
    : QObject(parent)
    , m_folderModel(folderModel)
    , m_folderProxy(folderProxy)
    , m_comicModel(comicModel)
    , m_foldersView(foldersView)
    , m_viewsManager(viewsManager)
    , m_clearSearchText(std::move(clearSearchText))
    , m_folderProcessor(new Tessary::FolderQueryResultProcessor(folderModel))
{
    qRegisterMetaType<FolderItem *>("FolderItem *");
    qRegisterMetaType<QMap<qulonglong, FolderItem *> *>("QMap<unsigned long long int, FolderItem *> *");
    // The results are taken over on the worker thread, as they are emitted,
    // and travel to this thread inside the queued call: a call still queued
    // when the coordinator goes is dropped and frees them with it.
    connect(
            &m_comicProcessor, &Tessary::ComicQueryResultProcessor::newData, this,
            [this](QList<ComicItem> *data, const QString &databasePath, quint64 resultGeneration) {
                QMetaObject::invokeMethod(
                        this,
                        [this, rows = std::unique_ptr<QList<ComicItem>>(data), databasePath,
                         resultGeneration]() mutable {
                            applyComicResults(std::move(rows), databasePath, resultGeneration);
                        },
                        Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    connect(
            m_folderProcessor, &Tessary::FolderQueryResultProcessor::newData, this,
            [this](FolderMap *filteredItems, FolderItem *root, quint64 resultGeneration) {
                QMetaObject::invokeMethod(
                        this,
                        [this, items = std::unique_ptr<FolderMap>(filteredItems),
                         tree = std::unique_ptr<FolderItem>(root), resultGeneration]() mutable {
                            applyFolderResults(std::move(items), std::move(tree), resultGeneration);
                        },
                        Qt::QueuedConnection);
            },
            Qt::DirectConnection);
}

// The folder processor first, then the comic processor (a member): each
// joins its worker after the search it runs.
LibrarySearchCoordinator::~LibrarySearchCoordinator()
{
    delete m_folderProcessor;
}

void LibrarySearchCoordinator::search(QString filter)
{
    startNewGeneration();
    if (!filter.isEmpty()) {
        m_folderProcessor->createModelData(filter, m_generation);
        m_comicProcessor.createModelData(filter, m_folderModel->dataPath(), m_generation);
        return;
    }
    if (m_resultsShown) {
        leaveSearchPresentation();
        emit previousNavigationStateRequested();
    } else if (m_folderProxy->isFilterEnabled()) {
        // Folder results came before any comic result: the tree was narrowed
        // while the view still showed the folder content.
        m_folderProxy->clear();
        m_foldersView->collapseAll();
    }
}

void LibrarySearchCoordinator::applyComicResults(std::unique_ptr<QList<ComicItem>> data, const QString &databasePath,
                                                 quint64 resultGeneration)
{
    if (resultGeneration != m_generation)
        return;
    m_resultsShown = true;
    m_comicModel->setModelData(data.release(), databasePath);
    ComicsView *view = m_viewsManager->comicsView();
    view->setFilterMode(true);
    view->setModel(m_comicModel);
    const int rows = m_comicModel->rowCount();
    if (rows > 0)
        m_viewsManager->showComicsView();
    else
        m_viewsManager->showNoSearchResults();
    emit comicActionsDisabledChanged(rows == 0);
}

void LibrarySearchCoordinator::applyFolderResults(std::unique_ptr<FolderMap> filteredItems,
                                                  std::unique_ptr<FolderItem> root, quint64 resultGeneration)
{
    // A stale result goes with its tree, which owns every node the map
    // points to.
    if (resultGeneration != m_generation)
        return;
    // The proxy takes the tree and copies the map; it drops the previous
    // result itself.
    m_folderProxy->setFilterData(filteredItems.get(), root.release());
    m_foldersView->expandAll();
}

bool LibrarySearchCoordinator::resetSearchState()
{
    if (!m_resultsShown)
        return false;
    startNewGeneration();
    m_clearSearchText();
    leaveSearchPresentation();
    return true;
}

void LibrarySearchCoordinator::leaveSearchPresentation()
{
    m_folderProxy->clear();
    m_viewsManager->comicsView()->setFilterMode(false);
    m_foldersView->collapseAll();
    m_resultsShown = false;
}
