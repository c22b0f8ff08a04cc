// The reports of the servers about changes made outside the window: a
// reading app or the viewer changed a comic, or the content of a library.
// They arrive queued from the servers' threads and touch the views only for
// the library shown; those that come close together are applied as one.

#include "window/librarywindow.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "grid/gridcomicsview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/outsidechangequeue.h"
#include "util/librarypaths.h"

#include <QSqlDatabase>
#include <QSqlError>

void LibraryWindow::refreshViewsAfterOutsideChange()
{
    m_contentViewsManager->updateCurrentComicView();
    GridComicsView *grid = m_contentViewsManager->gridView();
    if (grid->isRootFolder()) {
        if (ComicModel *continueReading = grid->rootContinueReadingModel())
            continueReading->setupReadingModelData(continueReading->databasePath());
    }
}

void LibraryWindow::updateViewsOnLibraryContentChanged(QUuid libraryId)
{
    if (!m_context->isCurrentLibrary(libraryId))
        return;
    m_outsideChanges->addContentChange(m_context->libraryId());
}

void LibraryWindow::updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic)
{
    QLOG_DEBUG() << "Comic" << comic.id << "of library" << libraryId << "read up to page" << comic.info.currentPage;
    if (!m_context->isCurrentLibrary(libraryId))
        return;
    m_outsideChanges->addReportedComic(libraryId, comic);
}

void LibraryWindow::updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId)
{
    if (!m_context->isCurrentLibrary(libraryId))
        return;
    m_outsideChanges->addChangedComic(libraryId, comicId);
}

void LibraryWindow::applyOutsideChanges(const OutsideChanges &changes)
{
    // Another library was chosen while the reports waited.
    if (!m_context->isCurrentLibrary(changes.libraryId))
        return;
    bool applied = changes.contentChanged || !changes.reportedComics.isEmpty();
    if (changes.contentChanged) {
        m_folderModel->reload();
        // Reads every row again, the changed comics among them.
        m_comicModel->reload();
    } else if (!changes.changedComicIds.isEmpty()) {
        const QString path = m_context->libraryPath();
        if (!path.isEmpty()) {
            QList<ComicDB> found;
            {
                OwnedConnection connection(libraryDataFolderPath(path));
                for (const qulonglong comicId : changes.changedComicIds) {
                    bool exists = false;
                    const ComicDB comic = DBHelper::loadComic(comicId, connection.db(), exists);
                    if (exists)
                        found << comic;
                    else
                        QLOG_DEBUG() << "Comic" << comicId << "not found:" << connection.db().lastError().text();
                }
            }
            // The views reload from the database on their own connection.
            for (const ComicDB &comic : found)
                m_comicModel->reload(comic);
            applied = applied || !found.isEmpty();
        }
    }
    for (const ComicDB &comic : changes.reportedComics)
        m_comicModel->reload(comic);
    if (applied)
        refreshViewsAfterOutsideChange();
}
