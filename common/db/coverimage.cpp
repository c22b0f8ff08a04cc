#include "db/coverimage.h"

#include "util/jpeghandlers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>

namespace {

constexpr int coverQuality = 75;

// As QImage::save writes it (same options, same bytes), without finding the
// writer through the plugin registry for every cover.
bool writeCoverFile(const QString &path, const QImage &image)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return image.save(path, nullptr, coverQuality);
    QFile file(path);
    std::unique_ptr<QImageIOHandler> handler = createJpegWriteHandler(&file);
    if (!handler)
        return image.save(path, nullptr, coverQuality);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    handler->setOption(QImageIOHandler::Quality, coverQuality);
    return handler->write(image) && file.flush();
}

} // namespace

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
    return writeCoverFile(targetPath, scaled);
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
