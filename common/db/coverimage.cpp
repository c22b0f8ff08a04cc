#include "db/coverimage.h"

#include <QFileInfo>
#include <QImageReader>

bool saveCoverImage(const QString &targetPath, const QImage &image)
{
    if (image.isNull())
        return false;
    QImage scaled;
    if (image.height() < image.width())
        scaled = image.scaledToWidth(640, Qt::SmoothTransformation);
    else if (static_cast<double>(image.width()) / image.height() < 0.5)
        scaled = image.scaledToHeight(960, Qt::SmoothTransformation);
    else
        scaled = image.scaledToWidth(480, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    return scaled.save(targetPath, nullptr, 75);
}

QString imageFileOfDroppedUrls(const QList<QUrl> &urls)
{
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return QString();
    const QString path = urls.constFirst().toLocalFile();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString();
    QImageReader reader(path);
    return reader.canRead() ? path : QString();
}
