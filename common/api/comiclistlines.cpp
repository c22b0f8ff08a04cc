#include "api/comiclistlines.h"

#include "http/httpresponse.h"

QByteArray comicListLine(qint64 libraryId, const ComicDB &comic)
{
    const QString fileName = comic.path.section(QLatin1Char('/'), -1);
    return QStringLiteral("/v2/library/%1/comic/%2:%3:%4:%5:%6\r\n")
            .arg(libraryId)
            .arg(comic.id)
            .arg(fileName)
            .arg(comic.getFileSize())
            .arg(comic.info.read ? QStringLiteral("1") : QStringLiteral("0"))
            .arg(comic.info.hash)
            .toUtf8();
}

void writeComicListLines(HttpResponse &response, qint64 libraryId, const QList<ComicDB> &comics)
{
    for (const ComicDB &comic : comics)
        response.write(comicListLine(libraryId, comic));
}
