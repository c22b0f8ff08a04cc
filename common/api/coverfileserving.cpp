#include "api/coverfileserving.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isInside(const QString &path, const QString &root)
{
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace

QByteArray coverEntityTag(qint64 modifiedMs, qint64 size)
{
    return '"' + QByteArray::number(modifiedMs, 16) + '-' + QByteArray::number(size, 16) + '"';
}

bool serveCoverFile(const HttpRequest &request, HttpResponse &response, const QString &libraryPath,
                    const QString &relativePath)
{
    if (libraryPath.isEmpty())
        return false;
    const QString root = QDir::cleanPath(libraryCoversFolderPath(libraryPath));
    const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    if (!isInside(candidate, root))
        return false;
    const QFileInfo file(candidate);
    if (!file.isFile())
        return false;
    // A link inside the covers folder must not lead out of it either.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !isInside(file.canonicalFilePath(), canonicalRoot))
        return false;

    const QByteArray tag = coverEntityTag(file.lastModified().toMSecsSinceEpoch(), file.size());
    if (request.getHeader("If-None-Match").contains(tag)) {
        response.setStatus(304, "Not Modified");
        response.setHeader("ETag", tag);
        response.setHeader("Cache-Control", "no-cache");
        response.setHeader("Connection", "close");
        response.write(QByteArray());
        response.write(QByteArray(), true);
        return true;
    }

    QFile cover(candidate);
    if (!cover.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = cover.readAll();
    response.setHeader("Content-Type", "image/jpeg");
    response.setHeader("ETag", tag);
    response.setHeader("Cache-Control", "no-cache");
    response.write(bytes, true);
    return true;
}
