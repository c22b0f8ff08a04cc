// The reports of the servers about changes made outside the window: a
// reading app or the viewer changed a comic, or the content of a library.
// They arrive queued from the servers' threads and touch the views only for
// the library shown.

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
    m_folderModel->reload();
    m_comicModel->reload();
    refreshViewsAfterOutsideChange();
}

void LibraryWindow::updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic)
{
    QLOG_DEBUG() << "Comic" << comic.id << "of library" << libraryId << "read up to page" << comic.info.currentPage;
    if (!m_context->isCurrentLibrary(libraryId))
        return;
    m_comicModel->reload(comic);
    refreshViewsAfterOutsideChange();
}

void LibraryWindow::updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId)
{
    if (!m_context->isCurrentLibrary(libraryId))
        return;
    const QString path = m_context->libraryPath();
    if (path.isEmpty())
        return;
    bool found = false;
    ComicDB comic;
    {
        OwnedConnection connection(libraryDataFolderPath(path));
        comic = DBHelper::loadComic(comicId, connection.db(), found);
        QLOG_DEBUG() << connection.db().lastError().text();
    }
    // The views reload from the database on their own connection.
    if (found)
        updateViewsOnComicUpdate(libraryId, comic);
}
