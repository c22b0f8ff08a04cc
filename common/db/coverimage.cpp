#include "db/coverimage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

QSize coverFileSize(const QSize &original)
{
    if (original.isEmpty())
        return QSize();
    const qreal width = original.width();
    const qreal height = original.height();
    qreal factor = 480.0 / width;
    if (height < width)
        factor = 640.0 / width;
    else if (width / height < 0.5)
        factor = 960.0 / height;
    // Rounded as the toolkit rounds a scale to one width or height.
    return QSize(qMax(1, qRound(factor * width)), qMax(1, qRound(factor * height)));
}

bool saveCoverImage(const QString &targetPath, const QImage &image)
{
    return saveCoverImage(targetPath, image, image.size());
}

bool saveCoverImage(const QString &targetPath, const QImage &image, const QSize &originalSize)
{
    if (image.isNull())
        return false;
    const QSize size = coverFileSize(originalSize.isEmpty() ? image.size() : originalSize);
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
