#pragma once

#include "db/comicdb.h"

#include <QList>
#include <QString>

#include <optional>

class HttpRequest;
class HttpResponse;

// The steps both comic handlers share: the comic's record is read, its file
// opened on a thread of its own and put into the client's session slot, and
// the reply made of the record's text lines with the comic's neighbours.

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
// by number in natural order, then the others by file name in natural order.
void sortComicsForNeighbours(QList<ComicDB> &comics);

// Writes the content type, the library lines, the neighbour lines of the
// comic among neighbours (none when it is not among them; an empty list
// writes none) and the record's text form as the last part.
void writeOpenedComic(HttpResponse &response, qint64 libraryId, const OpenedComic &opened,
                      const QList<ComicDB> &neighbours);
