/*
 * Drags of comic files and folders are accepted here and, on a copy drop, end in one
 * copyComicsToFolder() signal. Each handler lets the base tree view act first and then sets its
 * own answer on the event. No file is copied here: the signal carries the expanded file list and
 * the folder index to whoever does the work.
 */
#include "gui/library_widgets/tessaryfoldersview.h"

#include "gui/library_widgets/tessaryfoldersviewitemdeletegate.h"
#include "library/comicfilesmanager.h"
#include "log/logger.h"
#include "util/supportedfiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace {
// A comic file (any case of its suffix) or a folder that may hold some.
bool qualifies(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    return Tessary::comicFileSuffixes().contains(info.suffix(), Qt::CaseInsensitive) || info.isDir();
}
} // namespace

TessaryFoldersView::TessaryFoldersView(QWidget *parent)
    : TessaryTreeView(parent)
{
    setAccessibleName(tr("Folders"));
    setItemDelegate(new TessaryFoldersViewItemDeletegate(this));
}

const NavigationTreeTheme &TessaryFoldersView::navigationTheme() const
{
    return theme.navigationTree;
}

void TessaryFoldersView::dragEnterEvent(QDragEnterEvent *event)
{
    TessaryTreeView::dragEnterEvent(event);
    if (!event->mimeData()->hasUrls() || event->dropAction() != Qt::CopyAction)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // One qualifying URL is enough to accept a mixed drag.
    if (std::any_of(urls.cbegin(), urls.cend(), qualifies))
        event->acceptProposedAction();
}

void TessaryFoldersView::dragMoveEvent(QDragMoveEvent *event)
{
    TessaryTreeView::dragMoveEvent(event);
    // Comes after the base handler, so its verdict on the current position is overridden and the
    // empty area below the rows remains a target too.
    event->acceptProposedAction();
}

void TessaryFoldersView::dropEvent(QDropEvent *event)
{
    TessaryTreeView::dropEvent(event);
    QLOG_DEBUG() << "drop on tree" << event->dropAction();
    if (event->dropAction() != Qt::CopyAction)
        return;
    const ComicFilesManager::FileList files = comicFilesFromUrls(event->mimeData()->urls());
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(files.size());
    // Repacks the list into the pair type the signal declares.
    for (const auto &file : files)
        pairs.append({ file.first, file.second });
    // The position is in viewport coordinates, as indexAt() expects.
    const QModelIndex folder = indexAt(event->position().toPoint());
    QLOG_DEBUG() << "copy - tree :" << pairs;
    emit copyComicsToFolder(pairs, folder);
    event->acceptProposedAction();
}
