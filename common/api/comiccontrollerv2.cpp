/*
 * Opens a comic into the slot chosen by the path's ending and writes the reply, with neighbours
 * looked up only for remote requests. When opening fails, openComicIntoSession has already
 * replied, so service just returns.
 */
#include "api/comiccontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comicopening.h"

void ComicControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    const ApiPath path(request);
    const qint64 libraryId = path.int64At(3);
    const quint64 comicId = path.uint64At(5);
    const bool remote = path.isRemote();

    const std::optional<OpenedComic> opened = openComicIntoSession(request, response, libraryId, comicId, remote);
    if (!opened)
        return;

    ComicNeighbours neighbours;
    if (remote)
        neighbours = neighboursInFolder(int(libraryId), opened->record.parentId, opened->record.id);
    writeOpenedComic(response, libraryId, *opened, neighbours);
}
