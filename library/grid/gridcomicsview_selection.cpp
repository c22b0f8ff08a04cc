// Focus, activation, selection and context menus of the grid's rows, and
// what the view does when its models change.

#include "grid/gridcomicsview.h"

#include "comics_views/tessarycomicsselectionhelper.h"
#include "grid/gridcontentmodel.h"
#include "grid/gridlocationinfo.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"

#include <QAction>
#include <QItemSelectionModel>

int GridComicsView::viewRowForComicRow(int sourceRow) const
{
    return m_gridModel->viewRowForComicRow(sourceRow);
}

// The inverse of viewRowForComicRow, with -1 for a row that holds no comic. With 5 folders and 3
// spacers, view row 8 gives comic 0, while view row 6 gives -2 and so -1. List cards are not
// comics, so that mode answers -1 at once.
int GridComicsView::comicRowForViewRow(int viewRow) const
{
    if (m_gridModel->isListCardMode() || viewRow < 0 || viewRow >= m_gridModel->rowCount())
        return -1;
    const int comicRow = viewRow - m_gridModel->folderRowCount() - m_gridModel->spacerRowCount();
    return comicRow >= 0 ? comicRow : -1;
}

// A folder or list card empties the comic selection and takes the focus; a comic is instead made
// the current index, translated to the comic model's own row. Spacers and rows past the end change
// nothing.
void GridComicsView::focusItem(int viewRow)
{
    if (viewRow < 0 || m_gridModel->isSpacerRow(viewRow))
        return;
    const int cards = m_gridModel->isListCardMode() ? m_gridModel->listCardCount() : m_gridModel->folderRowCount();
    if (viewRow < cards) {
        m_selectionHelper->clear();
        focusFolderRow(viewRow);
        return;
    }
    const int comicRow = comicRowForViewRow(viewRow);
    if (comicRow < 0 || !m_comicModel || comicRow >= m_comicModel->rowCount())
        return;
    setCurrentIndex(m_comicModel->index(comicRow, 0));
}

// Either a list card row or a folder is remembered, and setting one wipes the other. A folder is
// held as a persistent index, which follows it when rows shift in the folder model, plus a map of
// its details taken at this moment. A row without a folder drops the focus.
void GridComicsView::focusFolderRow(int viewRow)
{
    if (m_gridModel->isListCardMode() && viewRow >= 0 && viewRow < m_gridModel->listCardCount()) {
        m_focusedListCardRow = viewRow;
        m_focusedFolder = QPersistentModelIndex();
        m_focusedFolderInfo.clear();
        emit focusedFolderChanged();
        return;
    }
    const QModelIndex folderIndex = m_gridModel->folderSourceIndex(viewRow);
    if (!folderIndex.isValid()) {
        clearFolderFocus();
        return;
    }
    m_focusedListCardRow = -1;
    m_focusedFolder = folderIndex;
    m_focusedFolderInfo
            = folderInfoMap(m_gridModel->folderAt(viewRow), folderIndex.data(FolderModel::CoverPathRole).toUrl());
    emit focusedFolderChanged();
}

void GridComicsView::clearFolderFocus()
{
    // The info map is tested too: a removed folder leaves its persistent index invalid, but its
    // details are still held and must be cleared and announced. With nothing focused no signal
    // goes out.
    if (!m_focusedFolder.isValid() && m_focusedFolderInfo.isEmpty() && m_focusedListCardRow < 0)
        return;
    m_focusedFolder = QPersistentModelIndex();
    m_focusedFolderInfo.clear();
    m_focusedListCardRow = -1;
    emit focusedFolderChanged();
}

// Steps off the spacers in the direction of travel. With 5 folders and 3 spacers, row 6 goes to
// folder row 4 when direction is negative and to the first comic, row 8, otherwise. Other rows
// come back unchanged.
int GridComicsView::nearestSelectableRow(int viewRow, int direction) const
{
    if (!m_gridModel->isSpacerRow(viewRow))
        return viewRow;
    const int folders = m_gridModel->folderRowCount();
    return direction < 0 ? folders - 1 : folders + m_gridModel->spacerRowCount();
}

void GridComicsView::selectComicRange(int from, int to)
{
    clearFolderFocus();
    if (m_gridModel->isListCardMode() || !m_comicModel)
        return;
    const int firstComic = m_gridModel->folderRowCount() + m_gridModel->spacerRowCount();
    // The ends may come in either order and may lie among the folders or spacers. With the first
    // comic at view row 8, a range from 10 to 2 is cut to rows 8 to 10, which are comics 0 to 2.
    const int first = std::max(std::min(from, to), firstComic);
    const int last = std::min(std::max(from, to), m_gridModel->rowCount() - 1);
    QItemSelectionModel *selection = m_selectionHelper->selectionModel();
    if (first > last || !selection)
        return;
    // One change for the whole range: every change makes the scene read
    // the selection summary again.
    selection->select(
            QItemSelection(m_comicModel->index(first - firstComic, 0), m_comicModel->index(last - firstComic, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GridComicsView::setGridColumnCount(int columns)
{
    // A width below 2, zero included, counts as one column, where no spacers are needed.
    const int count = columns < 2 ? 1 : columns;
    if (count != m_gridModel->columnCount())
        m_gridModel->setColumnCount(count);
}

void GridComicsView::activateItem(int viewRow)
{
    if (viewRow < 0 || viewRow >= m_gridModel->rowCount() || m_gridModel->isSpacerRow(viewRow))
        return;
    if (m_gridModel->isListCardMode()) {
        openListCard(viewRow);
        return;
    }
    if (viewRow < m_gridModel->folderRowCount()) {
        openFolder(viewRow);
        return;
    }
    emit selected(unsigned(comicRowForViewRow(viewRow)));
}

void GridComicsView::openFolder(int viewRow)
{
    // The persistent index carries the folder across the delay: if the folder is removed before
    // the timer fires, the index turns invalid and nothing is opened.
    const QPersistentModelIndex folder(m_gridModel->folderSourceIndex(viewRow));
    if (!folder.isValid())
        return;
    // After the scene's handler returns: opening the folder resets the rows.
    QTimer::singleShot(0, this, [this, folder] {
        if (folder.isValid())
            emit folderSelected(folder);
    });
}

void GridComicsView::openListCard(int viewRow)
{
    if (!m_gridModel->isListCardMode() || viewRow < 0 || viewRow >= m_gridModel->listCardCount())
        return;
    // The card is copied, since the model may hold other cards by the time the timer fires.
    const ListCard card = m_gridModel->listCardAt(viewRow);
    QTimer::singleShot(0, this, [this, card] { emit listCardOpened(card.listType, card.id); });
}

std::optional<ComicDB> GridComicsView::continueReadingComic(int sourceRow) const
{
    if (!m_rootContinueReadingModel || sourceRow < 0 || sourceRow >= m_rootContinueReadingModel->rowCount())
        return std::nullopt;
    return m_rootContinueReadingModel->getComic(m_rootContinueReadingModel->index(sourceRow, 0));
}

void GridComicsView::openContinueReadingComic(int sourceRow)
{
    if (const std::optional<ComicDB> comic = continueReadingComic(sourceRow))
        emit openComic(*comic, ComicModel::Folder);
}

void GridComicsView::requestContinueReadingComicContextMenu(QPoint point, int sourceRow)
{
    if (const std::optional<ComicDB> comic = continueReadingComic(sourceRow))
        emit openContinueReadingComicContextMenu(point, *comic);
}

// A list card shows no menu and a folder gets its own. Everything else, be it a comic, a spacer or
// a row outside the grid, asks for the general view menu.
void GridComicsView::requestItemContextMenu(QPoint point, int viewRow)
{
    if (m_gridModel->isListCardMode()) {
        if (viewRow >= 0 && viewRow < m_gridModel->listCardCount())
            return;
    } else if (viewRow >= 0 && viewRow < m_gridModel->folderRowCount()) {
        emit openFolderContextMenu(point, m_gridModel->folderAt(viewRow));
        return;
    }
    emit customContextMenuViewRequested(point);
}

void GridComicsView::requestOpenLibraryFolder()
{
    emit openLibraryFolderRequested();
}

void GridComicsView::rate(int index, int rating)
{
    // The index is a row of the comic model, not a view row.
    if (m_comicModel)
        m_comicModel->updateRating(rating, m_comicModel->index(index, 0));
}

// --- Change handlers -------------------------------------------------------------

void GridComicsView::onSelectionChanged()
{
    emit comicSelectionStateChanged(m_selectionHelper->numItemsSelected() > 0);
    emit comicSelectionChanged();
    emit selectedComicsInfoChanged();
}

void GridComicsView::onComicDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // The summary concerns several comics: it is announced only when two or more are selected and
    // at least one of them lies in the changed rows.
    const QModelIndexList selected = m_selectionHelper->selectedRows();
    if (selected.size() > 1) {
        const bool touched = std::any_of(selected.cbegin(), selected.cend(), [&](const QModelIndex &index) {
            return index.row() >= first && index.row() <= last;
        });
        if (touched)
            emit selectedComicsInfoChanged();
    }
    // While the info is switched off or a folder has the focus, the current comic's info needs no
    // refresh.
    if (!m_showInfoAction->isChecked() || m_focusedFolder.isValid())
        return;
    const int current = currentIndex().row();
    if (current >= 0 && current >= first && current <= last)
        updateInfoForIndex(current);
}

void GridComicsView::onFavoritesChanged(const QList<qulonglong> &comicIds)
{
    if (!m_showInfoAction->isChecked() || m_focusedFolder.isValid())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && comicIds.contains(current.data(ComicModel::IdRole).toULongLong()))
        updateInfoForIndex(current.row());
}

// A change that covers the focused folder's row focuses it again, which takes a fresh copy of its
// details and signals it.
void GridComicsView::onGridDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int focused = focusedFolderRow();
    if (focused >= 0 && focused >= topLeft.row() && focused <= bottomRight.row())
        focusFolderRow(focused);
}

// A list card's focus is a bare row number, which means nothing once the rows are reset, so it is
// dropped. A folder's row in its own model serves as its view row, because folders come first.
void GridComicsView::onGridReset()
{
    if (m_focusedFolder.isValid())
        focusFolderRow(m_focusedFolder.row());
    else
        clearFolderFocus();
}
