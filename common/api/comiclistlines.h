#pragma once

#include "db/comicdb.h"
#include "db/comiclistentry.h"

#include <QByteArray>
#include <QList>

class HttpResponse;

// "/v2/library/<library>/comic/<id>:<file name>:<file size>:<read 1/0>:<hash>\r\n",
// the line of one comic in the v2 text lists.
QByteArray comicListLine(qint64 libraryId, const ComicDB &comic);
// The same line, appended to lines.
void appendComicListLine(QByteArray &lines, qint64 libraryId, const ComicListEntry &comic);
// Each comic's line as a part of its own, not the last.
void writeComicListLines(HttpResponse &response, qint64 libraryId, const QList<ComicDB> &comics);
