#include "db/coverimage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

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
    if (scaled.hasAlphaChannel()) {
        // JPEG has no transparency: what is see-through is shown over white
        // paper, as a PDF page is, rather than over whatever the colour
        // channels of transparent pixels hold (black, mostly).
        QImage flat(scaled.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, scaled);
        painter.end();
        scaled = flat;
    }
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
