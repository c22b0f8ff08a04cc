#include "comic/pageimage.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The reader with the header read; the buffer has to outlive it.
bool openReader(QBuffer &buffer, QImageReader &reader, QSize *size)
{
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    reader.setDevice(&buffer);
    *size = reader.size();
    // A reader that cannot tell the size before decoding (few formats) is
    // left to decode: nothing says the image is oversized.
    return !size->isValid() || isSensiblePageSize(*size);
}

bool scalesWhileDecoding(const QImageReader &reader)
{
    // Other readers decode whole and scale afterwards: no memory is saved,
    // and the caller's own smooth scale looks better than two in a row.
    return reader.format() == "jpeg";
}

} // namespace

bool isSensiblePageSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= maxPagePixels;
}

QSize pageImageSize(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    return reader.size();
}

QImage decodePageImage(const QByteArray &bytes, const QSize &bound)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader;
    QSize size;
    if (!openReader(buffer, reader, &size))
        return QImage();
    if (bound.isValid() && size.isValid()
        && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage decodePageImageAtLeast(const QByteArray &bytes, const QSize &minimum, QSize *originalSize)
{
    return decodePageImageAtLeast(bytes, [minimum](const QSize &) { return minimum; }, originalSize);
}

QImage decodePageImageAtLeast(const QByteArray &bytes, const std::function<QSize(const QSize &)> &minimumFor,
                              QSize *originalSize)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader;
    QSize size;
    const bool sensible = openReader(buffer, reader, &size);
    if (originalSize)
        *originalSize = size;
    if (!sensible)
        return QImage();
    const QSize minimum = size.isValid() ? minimumFor(size) : QSize();
    if (minimum.isValid() && scalesWhileDecoding(reader)) {
        int factor = 1;
        while (factor < 8 && size.width() / (factor * 2) >= minimum.width()
               && size.height() / (factor * 2) >= minimum.height())
            factor *= 2;
        // The reader picks its factor from whole quotients, so the sizes
        // asked for are the quotients rounded down.
        if (factor > 1)
            reader.setScaledSize(QSize(size.width() / factor, size.height() / factor));
    }
    QImage image = reader.read();
    if (originalSize && !size.isValid() && !image.isNull())
        *originalSize = image.size();
    return image;
}
