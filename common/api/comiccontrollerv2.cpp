#include "api/comiccontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comicopening.h"
#include "db/dbhelper.h"

void ComicControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    const ApiPath path(request);
    const qint64 libraryId = path.int64At(3);
    const quint64 comicId = path.uint64At(5);
    const bool remote = path.isRemote();

    const std::optional<OpenedComic> opened = openComicIntoSession(request, response, libraryId, comicId, remote);
    if (!opened)
        return;

    QList<ComicDB> neighbours;
    if (remote) {
        neighbours = DBHelper::getFolderComicsFromLibrary(int(libraryId), opened->record.parentId);
        sortComicsForNeighbours(neighbours);
    }
    writeOpenedComic(response, libraryId, *opened, neighbours);
}
