/*
 * Looks up one comic and writes its download details as lines of text, the last part closing the
 * reply.
 */
#include "api/comicdownloadinfocontrollerv2.h"

#include "api/apirequestsupport.h"
#include "http/httpresponse.h"

void ComicDownloadInfoControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    // Set before the lookup, so the 404 reply carries it too.
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const qint64 libraryId = path.int64At(3);
    const std::optional<ComicDB> comic = DBHelper::getComicInfo(int(libraryId), path.uint64At(5));
    if (!comic) {
        response.setStatus(404, "Not Found");
        response.write(QByteArray(), true);
        return;
    }
    // Only the part after the last "/" is sent, not the folders.
    response.write(QStringLiteral("fileName:%1\r\n").arg(comic->path.section(QLatin1Char('/'), -1)).toUtf8());
    response.write(QStringLiteral("fileSize:%1\r\n").arg(comic->getFileSize()).toUtf8());
    response.write(QStringLiteral("libraryId:%1\r\n").arg(libraryId).toUtf8());
    response.write(comic->toTXT().toUtf8(), true);
}
