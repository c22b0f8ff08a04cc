#include "navigation/tessarynavigationcontroller.h"

#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "db/dbhelper.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/themes/thememanager.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/listitems.h"
#include "models/modelconnection.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "util/librarypaths.h"
#include "window/librarywindow.h"

#include <QDir>
#include <QStackedWidget>
#include <QUrl>

namespace {

quint64 folderIdOf(const QModelIndex &index)
{
    if (!index.isValid())
        return rootFolderId;
    const auto *item = static_cast<const FolderItem *>(index.internalPointer());
    return item ? item->folder.id : rootFolderId;
}

} // namespace

TessaryNavigationController::TessaryNavigationController(LibraryWindow *parent, TessaryContentViewsManager *manager,
                                                         LibrarySearchCoordinator *coordinator)
    : QObject(parent)
    , libraryWindow(parent)
    , contentViewsManager(manager)
    , searchCoordinator(coordinator)
{
    setupConnections();
}

void TessaryNavigationController::setupConnections()
{
    TessarySideBar *sideBar = libraryWindow->sideBar();
    GridComicsView *grid = contentViewsManager->gridView();
    connect(sideBar->foldersView, &TessaryTreeView::currentIndexChanged, this,
            &TessaryNavigationController::selectedFolder);
    connect(sideBar->foldersView, &QAbstractItemView::clicked, this, &TessaryNavigationController::selectedFolder);
    connect(sideBar->readingListsView, &QAbstractItemView::clicked, this, &TessaryNavigationController::selectedList);
    connect(grid, &GridComicsView::listCardOpened, this, &TessaryNavigationController::openListCard);
    ReadingListModel *lists = libraryWindow->readingListModel();
    connect(lists, &QAbstractItemModel::rowsMoved, this, &TessaryNavigationController::refreshIfListFolderShown);
    connect(lists, &QAbstractItemModel::dataChanged, this, &TessaryNavigationController::refreshIfListFolderShown);
    connect(libraryWindow->historyController(), &TessaryHistoryController::modelIndexSelected, this,
            &TessaryNavigationController::selectedIndexFromHistory);
    connect(grid, &GridComicsView::folderSelected, this, &TessaryNavigationController::navigateToFolder);
    connect(libraryWindow->comicModel(), &ComicModel::isEmpty, this,
            &TessaryNavigationController::reselectCurrentSource);
}

void TessaryNavigationController::selectedFolder(const QModelIndex &proxyIndex)
{
    FolderModelProxy *proxy = libraryWindow->folderProxy();
    const QModelIndex sourceIndex = proxy->mapToSource(proxyIndex);
    if (!loadingFromHistory) {
        TessaryHistoryController *history = libraryWindow->historyController();
        history->recordViewStateForCurrentEntry(contentViewsManager->captureCurrentViewState());
        history->updateHistory({ QPersistentModelIndex(sourceIndex), TessaryLibrarySourceContainer::Folder, {} });
    }
    if (searchCoordinator->resetSearchState()) {
        // Mapped after the search filter was cleared.
        TessaryFoldersView *tree = libraryWindow->sideBar()->foldersView;
        const QModelIndex shown = proxy->mapFromSource(sourceIndex);
        tree->scrollTo(shown, QAbstractItemView::PositionAtTop);
        setFolderTreeCurrent(shown);
    }
    loadFolderContent(sourceIndex);
    libraryWindow->setToolbarTitle(sourceIndex);
}

void TessaryNavigationController::navigateToFolder(const QModelIndex &sourceIndex)
{
    if (!sourceIndex.isValid())
        return;
    const QModelIndex proxyIndex = libraryWindow->folderProxy()->mapFromSource(sourceIndex);
    if (!proxyIndex.isValid())
        return;
    setFolderTreeCurrent(proxyIndex);
    selectedFolder(proxyIndex);
}

void TessaryNavigationController::setFolderTreeCurrent(const QModelIndex &proxyIndex)
{
    TessaryFoldersView *tree = libraryWindow->sideBar()->foldersView;
    disconnect(tree, &TessaryTreeView::currentIndexChanged, this, &TessaryNavigationController::selectedFolder);
    tree->setCurrentIndex(proxyIndex);
    connect(tree, &TessaryTreeView::currentIndexChanged, this, &TessaryNavigationController::selectedFolder);
}

void TessaryNavigationController::reselectCurrentFolder()
{
    selectedFolder(libraryWindow->sideBar()->foldersView->currentIndex());
}

void TessaryNavigationController::selectedList(const QModelIndex &proxyIndex)
{
    const QModelIndex sourceIndex = libraryWindow->readingListProxy()->mapToSource(proxyIndex);
    TessaryHistoryController *history = libraryWindow->historyController();
    history->recordViewStateForCurrentEntry(contentViewsManager->captureCurrentViewState());
    history->updateHistory({ QPersistentModelIndex(sourceIndex), TessaryLibrarySourceContainer::List, {} });
    if (searchCoordinator->resetSearchState()) {
        TessaryReadingListsView *tree = libraryWindow->sideBar()->readingListsView;
        tree->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        tree->setCurrentIndex(proxyIndex);
    }
    loadListContent(sourceIndex);
    libraryWindow->setToolbarTitle(sourceIndex);
}

void TessaryNavigationController::reselectCurrentList()
{
    selectedList(libraryWindow->sideBar()->readingListsView->currentIndex());
}

void TessaryNavigationController::reselectCurrentSource()
{
    if (!libraryWindow->viewsShowLibraryModels())
        return;
    TessarySideBar *sideBar = libraryWindow->sideBar();
    QItemSelectionModel *lists = sideBar->readingListsView->selectionModel();
    if (lists && !lists->selectedRows().isEmpty())
        selectedList(sideBar->readingListsView->currentIndex());
    else
        selectedFolder(sideBar->foldersView->currentIndex());
}

void TessaryNavigationController::beginCurrentSourceRefresh()
{
    pendingRefreshState = contentViewsManager->captureCurrentViewState();
    hasPendingRefreshState = true;
}

void TessaryNavigationController::cancelCurrentSourceRefresh()
{
    hasPendingRefreshState = false;
}

void TessaryNavigationController::refreshCurrentSource()
{
    if (!libraryWindow->viewsShowLibraryModels()) {
        hasPendingRefreshState = false;
        return;
    }
    const ContentViewState state =
            hasPendingRefreshState ? pendingRefreshState : contentViewsManager->captureCurrentViewState();
    hasPendingRefreshState = false;

    if (searchCoordinator->searchResultsShown()) {
        libraryWindow->comicModel()->reload();
        if (contentViewsManager->comicsViewsStack->currentWidget() == contentViewsManager->comicsView)
            contentViewsManager->comicsView->reloadContent();
    } else {
        TessaryReadingListsView *listsTree = libraryWindow->sideBar()->readingListsView;
        QItemSelectionModel *selection = listsTree->selectionModel();
        const QModelIndex list = libraryWindow->readingListProxy()->mapToSource(listsTree->currentIndex());
        if (selection && !selection->selectedRows().isEmpty() && list.isValid())
            loadListContent(list);
        else
            loadFolderContent(currentFolderIndex);
    }
    restoreViewStateIfComicsView(state);
}

void TessaryNavigationController::restoreViewStateIfComicsView(const ContentViewState &state)
{
    if (auto *view = qobject_cast<ComicsView *>(contentViewsManager->comicsViewsStack->currentWidget()))
        view->restoreViewState(state);
}

void TessaryNavigationController::backward()
{
    libraryWindow->historyController()->backward(contentViewsManager->captureCurrentViewState());
}

void TessaryNavigationController::forward()
{
    libraryWindow->historyController()->forward(contentViewsManager->captureCurrentViewState());
}

void TessaryNavigationController::selectedIndexFromHistory(TessaryLibrarySourceContainer sourceContainer)
{
    searchCoordinator->resetSearchState();
    loadingFromHistory = true;
    loadIndexFromHistory(sourceContainer);
    restoreViewStateIfComicsView(sourceContainer.viewState);
    loadingFromHistory = false;
    libraryWindow->setToolbarTitle(sourceContainer.sourceModelIndex);
}

void TessaryNavigationController::loadIndexFromHistory(TessaryLibrarySourceContainer sourceContainer)
{
    const QModelIndex source = sourceContainer.sourceModelIndex;
    switch (sourceContainer.type) {
    case TessaryLibrarySourceContainer::None:
        QLOG_ERROR() << "Cannot load a source container of type None";
        return;
    case TessaryLibrarySourceContainer::Folder: {
        // A folder that has gone since stands for the library root.
        if (!source.isValid()) {
            libraryWindow->setRootIndex();
            return;
        }
        const QModelIndex proxyIndex = libraryWindow->folderProxy()->mapFromSource(source);
        libraryWindow->sideBar()->foldersView->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        setFolderTreeCurrent(proxyIndex);
        loadFolderContent(source);
        return;
    }
    case TessaryLibrarySourceContainer::List: {
        // A list that has gone names nothing to load.
        if (!source.isValid())
            return;
        TessaryReadingListsView *tree = libraryWindow->sideBar()->readingListsView;
        const QModelIndex proxyIndex = libraryWindow->readingListProxy()->mapFromSource(source);
        tree->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        tree->setCurrentIndex(proxyIndex);
        loadListContent(source);
        return;
    }
    }
}

void TessaryNavigationController::loadFolderContent(const QModelIndex &folderIndex)
{
    currentFolderIndex = folderIndex;
    const quint64 folderId = folderIdOf(folderIndex);
    FolderModel *folders = libraryWindow->folderModel();
    const QString path = folders->dataPath();
    ComicModel *comics = libraryWindow->comicModel();
    comics->setupFolderModelData(folderId, path);

    GridComicsView *grid = contentViewsManager->gridView();
    const bool root = folderId == rootFolderId;
    if (root) {
        auto *continueReading = new ComicModel;
        continueReading->setupReadingModelData(path);
        grid->setRootContinueReadingModel(continueReading);
    } else {
        grid->setRootContinueReadingModel(nullptr);
    }
    const QString libraryName = libraryWindow->sideBar()->selectedLibrary->currentText();
    const QVariantMap libraryInfo =
            root ? DBHelper::getLibraryInfo(libraryWindow->libraries()->getUuid(libraryName)) : QVariantMap();
    grid->setFolderSource(folders, folderIndex, libraryName, libraryInfo);

    if (comics->rowCount() > 0) {
        contentViewsManager->comicsView->setModel(comics);
        contentViewsManager->showComicsView();
        libraryWindow->setComicActionsDisabled(false);
    } else {
        if (folders->rowCount(folderIndex) > 0) {
            grid->setModel(comics);
            contentViewsManager->showFoldersOnlyGrid();
        } else {
            contentViewsManager->showEmptyFolder();
        }
        libraryWindow->setComicActionsDisabled(true);
    }
    libraryWindow->sideBar()->readingListsView->clearSelection();
}

void TessaryNavigationController::loadListContent(const QModelIndex &listIndex)
{
    contentViewsManager->gridView()->clearFolderSource();
    switch (listIndex.data(ReadingListModel::TypeListsRole).toInt()) {
    case ReadingListModel::SpecialListType:
        loadSpecialListContent(listIndex);
        break;
    case ReadingListModel::LabelType:
        loadLabelContent(listIndex);
        break;
    case ReadingListModel::ReadingListType:
        loadReadingListContent(listIndex);
        break;
    case ReadingListModel::SmartListType:
        loadSmartListContent(listIndex);
        break;
    case ReadingListModel::ReadingListFolderType:
    case ReadingListModel::SmartListFolderType:
        loadListFolderContent(listIndex);
        break;
    default:
        break;
    }
    contentViewsManager->gridView()->setListLocationInfo(listIndex);
    libraryWindow->sideBar()->foldersView->clearSelection();
}

template<typename ShowEmpty>
void TessaryNavigationController::showComicsOr(ShowEmpty showEmpty)
{
    ComicModel *comics = libraryWindow->comicModel();
    contentViewsManager->comicsView->setModel(comics);
    if (comics->rowCount() > 0) {
        contentViewsManager->showComicsView();
        libraryWindow->setComicActionsDisabled(false);
    } else {
        showEmpty();
        libraryWindow->setComicActionsDisabled(true);
    }
}

void TessaryNavigationController::loadSpecialListContent(const QModelIndex &listIndex)
{
    ComicModel *comics = libraryWindow->comicModel();
    const QString path = libraryWindow->folderModel()->dataPath();
    const auto type =
            static_cast<ReadingListModel::TypeSpecialList>(listIndex.data(ReadingListModel::SpecialListTypeRole).toInt());
    switch (type) {
    case ReadingListModel::Reading:
        comics->setupReadingModelData(path);
        break;
    case ReadingListModel::Favorites:
        comics->setupFavoritesModelData(path);
        break;
    case ReadingListModel::Recent:
        comics->setupRecentModelData(path);
        break;
    }
    showComicsOr([this, type] { contentViewsManager->showEmptySpecialList(type); });
}

void TessaryNavigationController::loadLabelContent(const QModelIndex &listIndex)
{
    libraryWindow->comicModel()->setupLabelModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                     libraryWindow->folderModel()->dataPath());
    const auto color = static_cast<Tessary::LabelColors>(listIndex.data(ReadingListModel::LabelColorRole).toInt());
    showComicsOr([this, color] { contentViewsManager->showEmptyLabel(color); });
}

void TessaryNavigationController::loadReadingListContent(const QModelIndex &listIndex)
{
    libraryWindow->comicModel()->setupReadingListModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                           libraryWindow->folderModel()->dataPath());
    showComicsOr([this] { contentViewsManager->showEmptyReadingList(); });
}

void TessaryNavigationController::loadSmartListContent(const QModelIndex &listIndex)
{
    libraryWindow->comicModel()->setupSmartListModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                         libraryWindow->folderModel()->dataPath());
    showComicsOr([this] { contentViewsManager->showNoSearchResults(); });
}

void TessaryNavigationController::loadListFolderContent(const QModelIndex &listIndex)
{
    libraryWindow->setComicActionsDisabled(true);
    const ReadingListModel *lists = libraryWindow->readingListModel();
    const int children = lists->rowCount(listIndex);
    if (children == 0) {
        contentViewsManager->showEmptyListFolder();
        return;
    }
    const Theme theme = ThemeManager::instance().currentTheme();
    QList<ListCard> cards;
    QList<quint64> readingListIds;
    for (int row = 0; row < children; ++row) {
        const QModelIndex child = lists->index(row, 0, listIndex);
        ListCard card;
        card.listType = child.data(ReadingListModel::TypeListsRole).toInt();
        card.id = child.data(ReadingListModel::IDRole).toULongLong();
        card.name = child.data(Qt::DisplayRole).toString();
        if (card.listType == ReadingListModel::ReadingListType) {
            card.kind = ListCard::ReadingList;
            card.iconUrl = theme.emptyContainer.emptyReadingListImageUrl;
            readingListIds << card.id;
        } else if (card.listType == ReadingListModel::SmartListType) {
            card.kind = ListCard::SmartList;
            card.iconUrl = theme.emptyContainer.smartListCardImageUrl;
        } else {
            card.kind = ListCard::Folder;
        }
        cards << card;
    }

    const QString path = libraryWindow->folderModel()->dataPath();
    std::optional<QHash<quint64, QString>> covers;
    {
        ModelConnection connection(path);
        if (connection.isOpen())
            covers = DBHelper::getReadingListsFirstCovers(readingListIds, connection.db());
    }
    if (covers) {
        for (ListCard &card : cards) {
            const auto hash = covers->constFind(card.id);
            if (card.kind == ListCard::ReadingList && hash != covers->constEnd())
                card.coverUrl = QUrl::fromLocalFile(coverPathForComicHash(path, *hash));
        }
    }

    GridComicsView *grid = contentViewsManager->gridView();
    grid->clearFolderFocus();
    grid->gridModel()->setListCards(cards);
    grid->updateCurrentComicBanner();
    contentViewsManager->showFoldersOnlyGrid();
}

void TessaryNavigationController::openListCard(int listType, qulonglong id)
{
    const QModelIndex source = libraryWindow->readingListModel()->indexOf(listType, id);
    if (!source.isValid())
        return;
    TessaryReadingListsView *tree = libraryWindow->sideBar()->readingListsView;
    const QModelIndex proxyIndex = libraryWindow->readingListProxy()->mapFromSource(source);
    for (QModelIndex ancestor = proxyIndex.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        tree->expand(ancestor);
    tree->scrollTo(proxyIndex, QAbstractItemView::EnsureVisible);
    tree->setCurrentIndex(proxyIndex);
    selectedList(proxyIndex);
}

void TessaryNavigationController::loadPreviousStatus()
{
    loadIndexFromHistory(libraryWindow->historyController()->currentSourceContainer());
}

void TessaryNavigationController::reloadRootContinueReading()
{
    GridComicsView *grid = contentViewsManager->gridView();
    ComicModel *continueReading = grid->rootContinueReadingModel();
    if (grid->isRootFolder() && continueReading)
        continueReading->setupReadingModelData(continueReading->databasePath());
}

void TessaryNavigationController::refreshIfListFolderShown()
{
    QItemSelectionModel *selection = libraryWindow->sideBar()->readingListsView->selectionModel();
    if (!selection || selection->selectedRows().isEmpty())
        return;
    const QModelIndex current =
            libraryWindow->readingListProxy()->mapToSource(libraryWindow->sideBar()->readingListsView->currentIndex());
    if (!current.isValid())
        return;
    if (dynamic_cast<const ListFolderItem *>(ReadingListModel::itemOf(current)))
        refreshCurrentSource();
}
