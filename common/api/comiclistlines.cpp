/*
 * Builds the text lines that describe comics in lists, from full records or from lighter list
 * entries. The two forms must give the same bytes for the same comic, so a change to one has to be
 * made in the other.
 */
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

void appendComicListLine(QByteArray &lines, qint64 libraryId, const ComicListEntry &comic)
{
    // As comicListLine writes it, without building the text through six
    // substitutions: a folder tree of the root gives a line per comic.
    bool sizeOk = false;
    // The file size follows the first 40 characters of the hash: 40 characters and then "1234"
    // give 1234. A missing or unreadable size is written as 0.
    const qint64 size = QStringView(comic.hash).mid(40).toLongLong(&sizeOk);
    lines += "/v2/library/";
    lines += QByteArray::number(libraryId);
    lines += "/comic/";
    lines += QByteArray::number(comic.id);
    lines += ':';
    // Without a "/" lastIndexOf gives -1, so the whole path is taken.
    lines += QStringView(comic.path).mid(comic.path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8();
    lines += ':';
    lines += QByteArray::number(sizeOk ? size : 0);
    lines += comic.read ? ":1:" : ":0:";
    lines += comic.hash.toUtf8();
    lines += "\r\n";
}

void writeComicListLines(HttpResponse &response, qint64 libraryId, const QList<ComicDB> &comics)
{
    for (const ComicDB &comic : comics)
        response.write(comicListLine(libraryId, comic));
}
