/*
 * Turns a choice in the folders tree, the lists tree, a grid card or the history into what the
 * content views show. A fresh choice first stores the view state of the entry being left and adds
 * a history entry, then clears a running search and loads the content; refreshes and history steps
 * go to the loading functions directly and restore the view state afterwards. loadFolderContent
 * and loadListContent fill the shared ComicModel, pick the comics view, the grid or an empty page,
 * and end by marking the source in the trees. m_currentFolderIndex and m_shownList remember that
 * source for later refreshes.
 */
#include "navigation/tessarynavigationcontroller.h"

#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/themes/thememanager.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/listitems.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QStackedWidget>
#include <QUrl>

namespace {

// Takes an index of the folder model itself, never one of the proxy, because the internal pointer
// is read as a FolderItem. An invalid index stands for the library root.
quint64 folderIdOf(const QModelIndex &index)
{
    if (!index.isValid())
        return rootFolderId;
    const auto *item = static_cast<const FolderItem *>(index.internalPointer());
    return item ? item->folder.id : rootFolderId;
}

} // namespace

TessaryNavigationController::TessaryNavigationController(LibraryContext *context, TessaryContentViewsManager *manager,
                                                         LibrarySearchCoordinator *coordinator,
                                                         TessaryFoldersView *foldersView,
                                                         TessaryReadingListsView *readingListsView, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_contentViewsManager(manager)
    , m_searchCoordinator(coordinator)
    , m_foldersView(foldersView)
    , m_readingListsView(readingListsView)
{
    // Uses the grid view, the models and the history controller at once, so the context and the
    // manager must already have them when this object is made.
    setupConnections();
}

void TessaryNavigationController::setupConnections()
{
    GridComicsView *grid = m_contentViewsManager->gridView();
    connect(m_foldersView, &TessaryTreeView::currentIndexChanged, this, &TessaryNavigationController::selectedFolder);
    // A click on the folder that is already current changes no index, so clicked is needed as
    // well, for instance to get back to that folder after a list was shown.
    connect(m_foldersView, &QAbstractItemView::clicked, this, &TessaryNavigationController::selectedFolder);
    // Only clicks are connected for this tree. Code that sets its current index therefore loads
    // nothing by that and has to load the list itself.
    connect(m_readingListsView, &QAbstractItemView::clicked, this, &TessaryNavigationController::selectedList);
    connect(grid, &GridComicsView::listCardOpened, this, &TessaryNavigationController::openListCard);
    ReadingListModel *lists = m_context->readingListModel();
    // Moves and renames of lists matter to the cards of a shown list folder and to the title.
    connect(lists, &QAbstractItemModel::rowsMoved, this, &TessaryNavigationController::refreshIfListFolderShown);
    connect(lists, &QAbstractItemModel::dataChanged, this, &TessaryNavigationController::listDataChanged);
    connect(m_context->historyController(), &TessaryHistoryController::modelIndexSelected, this,
            &TessaryNavigationController::selectedIndexFromHistory);
    connect(grid, &GridComicsView::folderSelected, this, &TessaryNavigationController::navigateToFolder);
    connect(m_context->comicModel(), &ComicModel::isEmpty, this, &TessaryNavigationController::reselectCurrentSource);
}

// Expects an index of the folder proxy. It is mapped to the source model first, because clearing
// the search changes the proxy's rows while the source index keeps its meaning.
void TessaryNavigationController::selectedFolder(const QModelIndex &proxyIndex)
{
    FolderModelProxy *proxy = m_context->folderProxy();
    const QModelIndex sourceIndex = proxy->mapToSource(proxyIndex);
    // During a history step the history already stands at the entry being shown, so none is added.
    if (!m_loadingFromHistory) {
        TessaryHistoryController *history = m_context->historyController();
        // Has to come before updateHistory and before the load: the state belongs to the entry
        // being left, and the views still show it now.
        history->recordViewStateForCurrentEntry(m_contentViewsManager->captureCurrentViewState());
        // A persistent index follows its row when others are inserted or moved, and turns invalid
        // when the row is removed, which loadIndexFromHistory tests for.
        history->updateHistory({ QPersistentModelIndex(sourceIndex), TessaryLibrarySourceContainer::Folder, {} });
    }
    if (m_searchCoordinator->resetSearchState()) {
        // Mapped after the search filter was cleared.
        TessaryFoldersView *tree = m_foldersView;
        const QModelIndex shown = proxy->mapFromSource(sourceIndex);
        tree->scrollTo(shown, QAbstractItemView::PositionAtTop);
        // Set without the signal, since this function would otherwise be entered again.
        setFolderTreeCurrent(shown);
    }
    loadFolderContent(sourceIndex);
}

// Takes a source index, as the grid hands out. A folder that the proxy does not show at present is
// ignored.
void TessaryNavigationController::navigateToFolder(const QModelIndex &sourceIndex)
{
    if (!sourceIndex.isValid())
        return;
    const QModelIndex proxyIndex = m_context->folderProxy()->mapFromSource(sourceIndex);
    if (!proxyIndex.isValid())
        return;
    // The tree is moved silently and selectedFolder called once; with the signal connected the
    // folder would be loaded twice.
    setFolderTreeCurrent(proxyIndex);
    selectedFolder(proxyIndex);
}

// Moves the tree's current row without running selectedFolder. Only this one connection is cut, so
// other listeners of the tree still hear of the change, and it must be made again exactly as in
// setupConnections.
void TessaryNavigationController::setFolderTreeCurrent(const QModelIndex &proxyIndex)
{
    TessaryFoldersView *tree = m_foldersView;
    disconnect(tree, &TessaryTreeView::currentIndexChanged, this, &TessaryNavigationController::selectedFolder);
    tree->setCurrentIndex(proxyIndex);
    connect(tree, &TessaryTreeView::currentIndexChanged, this, &TessaryNavigationController::selectedFolder);
}

// Takes the full path of a fresh choice, history included; refreshCurrentSource is the one that
// adds no entry.
void TessaryNavigationController::reselectCurrentFolder()
{
    selectedFolder(m_foldersView->currentIndex());
}

// Expects an index of the lists proxy. That proxy has no filter, so unlike in selectedFolder the
// index still names the same row once the search is cleared.
void TessaryNavigationController::selectedList(const QModelIndex &proxyIndex)
{
    const QModelIndex sourceIndex = m_context->readingListProxy()->mapToSource(proxyIndex);
    TessaryHistoryController *history = m_context->historyController();
    history->recordViewStateForCurrentEntry(m_contentViewsManager->captureCurrentViewState());
    history->updateHistory({ QPersistentModelIndex(sourceIndex), TessaryLibrarySourceContainer::List, {} });
    if (m_searchCoordinator->resetSearchState()) {
        TessaryReadingListsView *tree = m_readingListsView;
        tree->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        tree->setCurrentIndex(proxyIndex);
    }
    loadListContent(sourceIndex);
}

void TessaryNavigationController::reselectCurrentList()
{
    selectedList(m_readingListsView->currentIndex());
}

// The selection tells which tree is in charge, not the current index, because clearSelection
// leaves the current index where it was.
void TessaryNavigationController::reselectCurrentSource()
{
    // Without this test an index of some other model could be passed to the proxies for mapping.
    if (!viewsShowLibraryModels())
        return;
    QItemSelectionModel *lists = m_readingListsView->selectionModel();
    if (lists && !lists->selectedRows().isEmpty())
        selectedList(m_readingListsView->currentIndex());
    else
        selectedFolder(m_foldersView->currentIndex());
}

// Call it before a change that disturbs the views; the next refreshCurrentSource restores this
// state instead of the one it finds then. cancelCurrentSourceRefresh drops it if no refresh
// follows.
void TessaryNavigationController::beginCurrentSourceRefresh()
{
    m_pendingRefreshState = m_contentViewsManager->captureCurrentViewState();
    m_hasPendingRefreshState = true;
}

void TessaryNavigationController::cancelCurrentSourceRefresh()
{
    m_hasPendingRefreshState = false;
}

// Reloads what is shown, keeping the place in the view and adding no history entry.
void TessaryNavigationController::refreshCurrentSource()
{
    if (!viewsShowLibraryModels()) {
        // The state is dropped here too, or a later, unrelated refresh would restore it.
        m_hasPendingRefreshState = false;
        return;
    }
    // Taken before the reload below, which replaces the content the state describes. A pending
    // state wins and is used once.
    const ContentViewState state
            = m_hasPendingRefreshState ? m_pendingRefreshState : m_contentViewsManager->captureCurrentViewState();
    m_hasPendingRefreshState = false;

    // While search results are shown only the comics are read again, so the search stays in place.
    if (m_searchCoordinator->searchResultsShown()) {
        m_context->comicModel()->reload();
        if (m_contentViewsManager->comicsViewsStack()->currentWidget() == m_contentViewsManager->comicsView())
            m_contentViewsManager->comicsView()->reloadContent();
    } else {
        TessaryReadingListsView *listsTree = m_readingListsView;
        QItemSelectionModel *selection = listsTree->selectionModel();
        const QModelIndex list = m_context->readingListProxy()->mapToSource(listsTree->currentIndex());
        if (selection && !selection->selectedRows().isEmpty() && list.isValid()) {
            loadListContent(list);
        } else {
            // Uses the folder loaded last rather than the tree's current row, which can differ. An
            // invalid index loads the library root.
            loadFolderContent(m_currentFolderIndex);
        }
    }
    restoreViewStateIfComicsView(state);
}

// Pages that are not a ComicsView fail the cast and have nothing to restore.
void TessaryNavigationController::restoreViewStateIfComicsView(const ContentViewState &state)
{
    if (auto *view = qobject_cast<ComicsView *>(m_contentViewsManager->comicsViewsStack()->currentWidget()))
        view->restoreViewState(state);
}

// Loads nothing itself: the history answers with modelIndexSelected, which runs
// selectedIndexFromHistory. The state is captured now because the views still show the entry being
// left.
void TessaryNavigationController::backward()
{
    m_context->historyController()->backward(m_contentViewsManager->captureCurrentViewState());
}

void TessaryNavigationController::forward()
{
    m_context->historyController()->forward(m_contentViewsManager->captureCurrentViewState());
}

// The search is cleared first, since a filtered proxy may have no row for the folder. The flag
// covers the load so that selectedFolder, if reached meanwhile, adds no entry, and the view state
// can only be restored once the content is there.
void TessaryNavigationController::selectedIndexFromHistory(TessaryLibrarySourceContainer sourceContainer)
{
    m_searchCoordinator->resetSearchState();
    m_loadingFromHistory = true;
    loadIndexFromHistory(sourceContainer);
    restoreViewStateIfComicsView(sourceContainer.viewState);
    m_loadingFromHistory = false;
    m_context->setToolbarTitle(sourceContainer.sourceModelIndex);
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
            m_context->setRootIndex();
            return;
        }
        const QModelIndex proxyIndex = m_context->folderProxy()->mapFromSource(source);
        m_foldersView->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        // Silent again, as the folder is loaded by the next line.
        setFolderTreeCurrent(proxyIndex);
        loadFolderContent(source);
        return;
    }
    case TessaryLibrarySourceContainer::List: {
        // A list that has gone names nothing to load.
        if (!source.isValid())
            return;
        TessaryReadingListsView *tree = m_readingListsView;
        const QModelIndex proxyIndex = m_context->readingListProxy()->mapFromSource(source);
        tree->scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
        // Needs no disconnecting, because a change of the current row in this tree is not
        // connected to anything here.
        tree->setCurrentIndex(proxyIndex);
        loadListContent(source);
        return;
    }
    }
}

// Takes a source index; an invalid one means the root. Comics directly in the folder lead to the
// comics view, subfolders alone to the grid with folder cards, and neither to the empty page.
void TessaryNavigationController::loadFolderContent(const QModelIndex &folderIndex)
{
    // Held until the function returns, so that all changes to the grid below fall within one
    // change of source.
    const GridSourceChange gridChange(m_contentViewsManager->gridView()->gridModel());
    m_currentFolderIndex = folderIndex;
    const quint64 folderId = folderIdOf(folderIndex);
    FolderModel *folders = m_context->folderModel();
    const QString path = folders->dataPath();
    ComicModel *comics = m_context->comicModel();
    comics->setupFolderModelData(folderId, path);

    GridComicsView *grid = m_contentViewsManager->gridView();
    const bool root = folderId == rootFolderId;
    if (root) {
        // The shelf of comics being read appears at the root only. The model is handed to the grid
        // and no pointer is kept; reloadRootContinueReading asks the grid for it.
        auto *continueReading = new ComicModel;
        continueReading->setupReadingModelData(path);
        grid->setRootContinueReadingModel(continueReading);
    } else {
        grid->setRootContinueReadingModel(nullptr);
    }
    const QString libraryName = m_context->libraryName();
    const QVariantMap libraryInfo = root ? DBHelper::getLibraryInfo(m_context->libraryUuid()) : QVariantMap();
    grid->setFolderSource(folders, folderIndex, libraryName, libraryInfo);

    // The model was filled above, so the count is that of this folder. With 0 comics and 3
    // subfolders the second branch shows the grid, and the comic actions are disabled as there is
    // no comic to act on.
    if (comics->rowCount() > 0) {
        m_contentViewsManager->comicsView()->setModel(comics);
        m_contentViewsManager->showComicsView();
        m_context->setComicActionsDisabled(false);
    } else {
        if (folders->rowCount(folderIndex) > 0) {
            grid->setModel(comics);
            m_contentViewsManager->showFoldersOnlyGrid();
        } else {
            m_contentViewsManager->showEmptyFolder();
        }
        m_context->setComicActionsDisabled(true);
    }
    markShownFolder(folderIndex);
}

void TessaryNavigationController::loadListContent(const QModelIndex &listIndex)
{
    const GridSourceChange gridChange(m_contentViewsManager->gridView()->gridModel());
    // Otherwise the grid would still hold the folder shown before and its subfolders.
    m_contentViewsManager->gridView()->clearFolderSource();
    // The index must come from the reading-list model. A row of another type loads nothing, though
    // the location and the marks below are still set.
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
    m_contentViewsManager->gridView()->setListLocationInfo(listIndex);
    markShownList(listIndex);
}

// Every road that shows a source ends in one of these two, so the header's
// title and the side bar's marks follow what is shown however it was reached
// (a click, history, a card, a coordinator's refresh after a dialog). The
// folder may have been renamed or be gone (the root then), and a right press
// on a list selects it in the tree without showing it.
void TessaryNavigationController::markShownFolder(const QModelIndex &folderIndex)
{
    // From here on markShownSource and listDataChanged no longer act for a list.
    m_shownList = QPersistentModelIndex();
    // A row left selected here would make refreshCurrentSource and reselectCurrentSource take the
    // list for the source.
    m_readingListsView->clearSelection();
    const QModelIndex proxyIndex = m_context->folderProxy()->mapFromSource(folderIndex);
    // The root has no row, and a search may hide the folder; then nothing is selected. The
    // selection is tested besides the current index, because markShownList clears the one and
    // leaves the other.
    if (!proxyIndex.isValid())
        m_foldersView->clearSelection();
    else if (m_foldersView->currentIndex() != proxyIndex || !m_foldersView->selectionModel()->isSelected(proxyIndex))
        setFolderTreeCurrent(proxyIndex);
    m_context->setToolbarTitle(folderIndex);
}

void TessaryNavigationController::markShownList(const QModelIndex &listIndex)
{
    // Kept as its own record of the shown list, since the tree's selection can move to a list that
    // is not shown.
    m_shownList = listIndex;
    m_foldersView->clearSelection();
    const QModelIndex proxyIndex = m_context->readingListProxy()->mapFromSource(listIndex);
    // The explicit flags make this one row both current and selected, even if it was already
    // current but had lost its selection.
    QItemSelectionModel *selection = m_readingListsView->selectionModel();
    if (proxyIndex.isValid() && selection
        && (m_readingListsView->currentIndex() != proxyIndex || !selection->isSelected(proxyIndex)))
        selection->setCurrentIndex(proxyIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_context->setToolbarTitle(listIndex);
}

// The caller fills the ComicModel first; this only decides by its row count. showEmpty is called
// just when there are no comics and picks the page that suits the kind of list.
template<typename ShowEmpty> void TessaryNavigationController::showComicsOr(ShowEmpty showEmpty)
{
    ComicModel *comics = m_context->comicModel();
    m_contentViewsManager->comicsView()->setModel(comics);
    if (comics->rowCount() > 0) {
        m_contentViewsManager->showComicsView();
        m_context->setComicActionsDisabled(false);
    } else {
        showEmpty();
        m_context->setComicActionsDisabled(true);
    }
}

void TessaryNavigationController::loadSpecialListContent(const QModelIndex &listIndex)
{
    ComicModel *comics = m_context->comicModel();
    const QString path = m_context->folderModel()->dataPath();
    // The role tells which query fills the model, and the same value later picks the matching
    // empty page.
    const auto type = static_cast<ReadingListModel::TypeSpecialList>(
            listIndex.data(ReadingListModel::SpecialListTypeRole).toInt());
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
    showComicsOr([this, type] { m_contentViewsManager->showEmptySpecialList(type); });
}

void TessaryNavigationController::loadLabelContent(const QModelIndex &listIndex)
{
    m_context->comicModel()->setupLabelModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                 m_context->folderModel()->dataPath());
    // The colour is only needed for the page of a label without comics.
    const auto color = static_cast<Tessary::LabelColors>(listIndex.data(ReadingListModel::LabelColorRole).toInt());
    showComicsOr([this, color] { m_contentViewsManager->showEmptyLabel(color); });
}

void TessaryNavigationController::loadReadingListContent(const QModelIndex &listIndex)
{
    m_context->comicModel()->setupReadingListModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                       m_context->folderModel()->dataPath());
    showComicsOr([this] { m_contentViewsManager->showEmptyReadingList(); });
}

void TessaryNavigationController::loadSmartListContent(const QModelIndex &listIndex)
{
    m_context->comicModel()->setupSmartListModelData(listIndex.data(ReadingListModel::IDRole).toULongLong(),
                                                     m_context->folderModel()->dataPath());
    // An empty smart list is presented like a search that found nothing.
    showComicsOr([this] { m_contentViewsManager->showNoSearchResults(); });
}

// Shows the children of a list folder as cards in the grid, in the order of the tree. Only direct
// children get a card; deeper ones are reached by opening a folder card.
void TessaryNavigationController::loadListFolderContent(const QModelIndex &listIndex)
{
    m_context->setComicActionsDisabled(true);
    const ReadingListModel *lists = m_context->readingListModel();
    const int children = lists->rowCount(listIndex);
    if (children == 0) {
        m_contentViewsManager->showEmptyListFolder();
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
            // Ids are gathered so that all covers can be fetched with one call after the loop.
            readingListIds << card.id;
        } else if (card.listType == ReadingListModel::SmartListType) {
            card.kind = ListCard::SmartList;
            card.iconUrl = theme.emptyContainer.smartListCardImageUrl;
        } else {
            // Folder cards get no icon address here.
            card.kind = ListCard::Folder;
        }
        cards << card;
    }

    const QString path = m_context->folderModel()->dataPath();
    // Stays empty when the database does not open, in which case the cards keep the icons set
    // above.
    std::optional<QHash<quint64, QString>> covers;
    {
        OwnedConnection connection(path);
        if (connection.isOpen())
            covers = DBHelper::getReadingListsFirstCovers(readingListIds, connection.db());
    }
    if (covers) {
        for (ListCard &card : cards) {
            const auto hash = covers->constFind(card.id);
            // The kind must be tested along with the id, because an id names a list only together
            // with its type: smart list 4 must not get the cover of reading list 4. A reading list
            // without an entry keeps its icon.
            if (card.kind == ListCard::ReadingList && hash != covers->constEnd())
                card.coverUrl = QUrl::fromLocalFile(coverPathForComicHash(path, *hash));
        }
    }

    GridComicsView *grid = m_contentViewsManager->gridView();
    grid->clearFolderFocus();
    // An opened card comes back through listCardOpened with the type and id stored in it, which
    // openListCard turns into a row again.
    grid->gridModel()->setListCards(cards);
    grid->updateCurrentComicBanner();
    m_contentViewsManager->showFoldersOnlyGrid();
}

// Puts the marks back on the shown list after the selection has moved, as a right press does. With
// no list shown it only clears the lists tree, leaving the folders tree alone.
void TessaryNavigationController::markShownSource()
{
    if (m_shownList.isValid())
        markShownList(m_shownList);
    else
        m_readingListsView->clearSelection();
}

// The card names its list by type and id, so the row is looked up at the moment of opening, and a
// list that has gone is ignored.
void TessaryNavigationController::openListCard(int listType, qulonglong id)
{
    const QModelIndex source = m_context->readingListModel()->indexOf(listType, id);
    if (!source.isValid())
        return;
    TessaryReadingListsView *tree = m_readingListsView;
    const QModelIndex proxyIndex = m_context->readingListProxy()->mapFromSource(source);
    // Opens each folder above the row, so that the row can be scrolled into view.
    for (QModelIndex ancestor = proxyIndex.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        tree->expand(ancestor);
    tree->scrollTo(proxyIndex, QAbstractItemView::EnsureVisible);
    tree->setCurrentIndex(proxyIndex);
    // Setting the current row loaded nothing, so the list is loaded here, with a history entry as
    // for a click.
    selectedList(proxyIndex);
}

// Shows the entry the history stands on. Unlike selectedIndexFromHistory it neither clears the
// search nor restores the view state.
void TessaryNavigationController::loadPreviousStatus()
{
    loadIndexFromHistory(m_context->historyController()->currentSourceContainer());
}

// Reads only the shelf of comics being read again, leaving the rest of the root page as it is.
// Outside the root there is no such model and nothing happens.
void TessaryNavigationController::reloadRootContinueReading()
{
    GridComicsView *grid = m_contentViewsManager->gridView();
    ComicModel *continueReading = grid->rootContinueReadingModel();
    if (grid->isRootFolder() && continueReading)
        continueReading->setupReadingModelData(continueReading->databasePath());
}

// Both links are tested, tree to proxy and proxy to model. Indexes taken from the trees can be
// mapped to the library's own models only while all four hold.
bool TessaryNavigationController::viewsShowLibraryModels() const
{
    FolderModelProxy *folderProxy = m_context->folderProxy();
    ReadingListModelProxy *listProxy = m_context->readingListProxy();
    return m_foldersView->model() == folderProxy && m_readingListsView->model() == listProxy
            && folderProxy->sourceModel() == m_context->folderModel()
            && listProxy->sourceModel() == m_context->readingListModel();
}

// Only a list folder's page is built from rows of this model, as cards; for other lists a moved or
// renamed row does not change which comics are shown. With a folder of comics shown, the lists
// tree has no selection and this returns early.
void TessaryNavigationController::refreshIfListFolderShown()
{
    QItemSelectionModel *selection = m_readingListsView->selectionModel();
    if (!selection || selection->selectedRows().isEmpty())
        return;
    // itemOf needs an index of the model itself, so the proxy's index is mapped first.
    const QModelIndex current = m_context->readingListProxy()->mapToSource(m_readingListsView->currentIndex());
    if (!current.isValid())
        return;
    if (dynamic_cast<const ListFolderItem *>(ReadingListModel::itemOf(current)))
        refreshCurrentSource();
}

void TessaryNavigationController::listDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Row numbers repeat below each parent, so the parents must match before the rows are
    // compared. With the shown list at row 3, a change of rows 2 to 4 under the same parent renews
    // the title.
    if (viewsShowLibraryModels() && m_shownList.isValid() && m_shownList.parent() == topLeft.parent()
        && m_shownList.row() >= topLeft.row() && m_shownList.row() <= bottomRight.row())
        m_context->setToolbarTitle(m_shownList);
    // Runs whatever row changed: a renamed child of the shown folder lies under another parent
    // than the folder itself, so the test above does not catch it, yet its card must be rebuilt.
    refreshIfListFolderShown();
}
