// Drags out of the grid and drops onto it: comic files to copy into the
// current folder, one image as a folder's or comic's cover, and the comics
// being resorted in a list.

#include "grid/gridcomicsview.h"

#include "comics_views/tessarycomicsselectionhelper.h"
#include "db/coverimage.h"
#include "grid/gridcontentmodel.h"
#include "library/comicfilesmanager.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "util/supportedfiles.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>

#include <memory>

namespace {

// Compared as a whole string with the formats a drag offers; a drop that resorts comics is only
// accepted when this one is among them.
const QString comicsIdsFormat = QStringLiteral("application/tessarylibrary-comics-ids");

} // namespace

// Drags the selected comics out as the comic model's mime data. Copy is the default action, and
// move is allowed as well. The call does not return until the drag has ended.
void GridComicsView::startDrag()
{
    if (!m_comicModel)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_comicModel->mimeData(m_selectionHelper->selectedRows(0)));
    drag->setPixmap(theme.comicsViewToolbar.openInTessaryIcon.pixmap(18, 18));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// One fitting entry accepts the whole drop: a text file next to a folder passes because of the
// folder. Actions other than copy are refused before the URLs are looked at.
bool GridComicsView::canDropUrls(const QList<QUrl> &urls, Qt::DropAction action)
{
    if (action != Qt::CopyAction)
        return false;
    const QStringList &suffixes = Tessary::comicFileSuffixes();
    for (const QUrl &url : urls) {
        const QFileInfo file(url.toLocalFile());
        if (suffixes.contains(file.suffix(), Qt::CaseInsensitive) || file.isDir())
            return true;
    }
    return false;
}

bool GridComicsView::canDropImage(const QList<QUrl> &urls)
{
    return !imageFileOfDroppedUrls(urls).isEmpty();
}

bool GridComicsView::canDropFormats(const QStringList &formats)
{
    return formats.contains(comicsIdsFormat) && m_comicModel && m_comicModel->isReorderable();
}

void GridComicsView::droppedFiles(const QList<QUrl> &urls, Qt::DropAction action)
{
    if (action == Qt::CopyAction)
        emit copyComicsToCurrentFolder(comicFilesFromUrls(urls));
}

void GridComicsView::droppedImageAt(const QList<QUrl> &urls, int viewRow)
{
    const QString path = imageFileOfDroppedUrls(urls);
    // In list card mode the rows stand for lists, which take no cover from here.
    if (path.isEmpty() || viewRow < 0 || viewRow >= m_gridModel->rowCount() || m_gridModel->isListCardMode())
        return;
    // Folder cards come first in the grid, so below the folder count the view row is also the
    // folder's position.
    if (viewRow < m_gridModel->folderRowCount()) {
        emit customFolderCoverRequested(m_gridModel->folderAt(viewRow).id, path);
        return;
    }
    // A spacer row between folders and comics gives -1 here and the drop is ignored.
    const int comicRow = comicRowForViewRow(viewRow);
    if (!m_comicModel || comicRow < 0 || comicRow >= m_comicModel->rowCount())
        return;
    emit customComicCoverRequested(comicRowIdOf(m_comicModel->items().at(comicRow)), path);
}

void GridComicsView::droppedComicsForResortingAt(const QString &, int index)
{
    if (!m_comicModel)
        return;
    const int comics = m_comicModel->rowCount();
    // Turns the grid position into a comic row. With 3 folders and 2 spacers, index 7 becomes
    // comic row 2; a drop among the folders gives 0, and one past the end gives the row count,
    // which means after the last comic.
    const int row
            = std::max(0, std::min(comics, index - m_gridModel->folderRowCount() - m_gridModel->spacerRowCount()));
    // The dropped string is not read: the moved comics are taken from the current selection, which
    // must therefore still be the dragged one. mimeData hands its object to the caller, hence the
    // owning pointer.
    const std::unique_ptr<QMimeData> selected(m_comicModel->mimeData(m_selectionHelper->selectedRows(0)));
    if (selected)
        m_comicModel->dropMimeData(selected.get(), Qt::MoveAction, row, 0, QModelIndex());
}
