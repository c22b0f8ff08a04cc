/*
 * Opens a comic, always into the remote slot, and writes it with its neighbours in the reading
 * list. The list is read only once the comic is open; on failure openComicIntoSession has already
 * replied.
 */
#include "api/comiccontrollerinreadinglistv2.h"

#include "api/apirequestsupport.h"
#include "api/comicopening.h"
#include "db/dbhelper.h"

#include <QSet>

void ComicControllerInReadingListV2::service(HttpRequest &request, HttpResponse &response)
{
    const ApiPath path(request);
    const qint64 libraryId = path.int64At(3);
    const quint64 readingListId = path.uint64At(5);
    const quint64 comicId = path.uint64At(7);

    const std::optional<OpenedComic> opened = openComicIntoSession(request, response, libraryId, comicId, true);
    if (!opened)
        return;

    // A comic that the list holds more than once is its neighbours' neighbour
    // only where it first occurs.
    QList<ComicDB> neighbours;
    // For a list A, B, A, C this leaves A, B, C, so the comic before C is B.
    QSet<quint64> seen;
    const QList<ComicDB> content = DBHelper::getReadingListFullContent(int(libraryId), readingListId, nullptr);
    for (const ComicDB &comic : content) {
        if (!seen.contains(comic.id)) {
            seen.insert(comic.id);
            neighbours.append(comic);
        }
    }
    writeOpenedComic(response, libraryId, *opened, neighboursInList(neighbours, opened->record.id));
}
