#pragma once

#include "db/comicdb.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class HttpRequest;
class HttpResponse;

// The steps both comic handlers share: the comic's record is read, its file
// opened (to be extracted on a thread the session comics share) and put into
// the client's session slot, and the reply made of the record's text lines
// with the comic's neighbours.

struct OpenedComic
{
    ComicDB record;
    QString libraryName;
};

// Opens the comic into the download slot, or the remote slot when remote.
// When it answers the request itself (no session, unknown comic, no comic
// file) it returns nothing. Reads the database and the disk.
std::optional<OpenedComic> openComicIntoSession(const HttpRequest &request, HttpResponse &response, qint64 libraryId,
                                                quint64 comicId, bool remote);

// The order in which a folder's comics are neighbours: numbered comics first,
// by number in natural order, then the others by file name in natural order;
// comics that compare alike keep the order they came in.
bool comesBeforeAsNeighbour(const QVariant &numberA, const QString &nameA, const QVariant &numberB,
                            const QString &nameB);
void sortComicsForNeighbours(QList<ComicDB> &comics);

struct ComicNeighbour
{
    quint64 id = 0;
    QString hash;
};

// The comics before and after a comic in a list, or in a folder's order; none
// when the comic is not there.
struct ComicNeighbours
{
    std::optional<ComicNeighbour> previous;
    std::optional<ComicNeighbour> next;
};

// The comic's neighbours in a list in the list's order.
ComicNeighbours neighboursInList(const QList<ComicDB> &comics, quint64 comicId);

// The comic's neighbours among the comics of its folder in the order above,
// as sorting the folder would give them, from their order fields alone and
// without sorting. Reads the database.
ComicNeighbours neighboursInFolder(int libraryId, quint64 folderId, quint64 comicId);

// Writes the content type, the library lines, the neighbour lines and the
// record's text form as the last part.
void writeOpenedComic(HttpResponse &response, qint64 libraryId, const OpenedComic &opened,
                      const ComicNeighbours &neighbours);
