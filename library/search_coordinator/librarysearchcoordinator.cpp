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
    connect(&m_comicProcessor, &Tessary::ComicQueryResultProcessor::newData, this,
            &LibrarySearchCoordinator::applyComicResults);
    connect(m_folderProcessor, &Tessary::FolderQueryResultProcessor::newData, this,
            &LibrarySearchCoordinator::applyFolderResults);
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

void LibrarySearchCoordinator::applyComicResults(QList<ComicItem> *data, QString databasePath, quint64 resultGeneration)
{
    if (resultGeneration != m_generation) {
        delete data;
        return;
    }
    m_resultsShown = true;
    m_comicModel->setModelData(data, databasePath);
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

void LibrarySearchCoordinator::applyFolderResults(QMap<qulonglong, FolderItem *> *filteredItems, FolderItem *root,
                                                  quint64 resultGeneration)
{
    if (resultGeneration != m_generation) {
        delete root; // the tree owns every node the map points to
        delete filteredItems;
        return;
    }
    // setFilterData drops the previous result itself.
    m_folderProxy->setFilterData(filteredItems, root);
    delete filteredItems;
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
