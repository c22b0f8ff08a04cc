#include "comic/pageimage.h"

#include "util/jpeghandlers.h"
#include "util/sharebudget.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <vector>

namespace {

// The image brought down to size by averaging the block of pixels behind
// each pixel of the result, all on this thread. The toolkit's smooth scale
// and its format conversions hand a large image to Qt's global thread pool
// and wait for it, and this runs while the caller holds a share of the
// decode budget that every thread of that pool may be waiting for: on a few
// cores the pool never comes back. Rows are converted one at a time, which
// the toolkit never splits over threads.
QImage averagedDown(const QImage &image, const QSize &size)
{
    const int sourceWidth = image.width();
    const int sourceHeight = image.height();
    const int width = qMax(1, size.width());
    const int height = qMax(1, size.height());
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format rowFormat = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage result(width, height, rowFormat);
    if (result.isNull())
        return QImage();

    // Which result column each source column adds to.
    std::vector<int> columnOf(static_cast<std::size_t>(sourceWidth));
    std::vector<quint32> columnCount(static_cast<std::size_t>(width), 0);
    for (int x = 0; x < sourceWidth; ++x) {
        const int column = int(qint64(x) * width / sourceWidth);
        columnOf[std::size_t(x)] = column;
        ++columnCount[std::size_t(column)];
    }
    std::vector<quint64> sums(std::size_t(width) * 4);
    QImage convertedRow;
    int sourceY = 0;
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int rowEnd = int(qint64(y + 1) * sourceHeight / height);
        const quint64 rows = quint64(qMax(1, rowEnd - sourceY));
        for (; sourceY < rowEnd; ++sourceY) {
            const QRgb *line;
            if (image.format() == rowFormat) {
                line = reinterpret_cast<const QRgb *>(image.constScanLine(sourceY));
            } else {
                convertedRow = image.copy(0, sourceY, sourceWidth, 1).convertToFormat(rowFormat);
                if (convertedRow.isNull())
                    return QImage();
                line = reinterpret_cast<const QRgb *>(convertedRow.constScanLine(0));
            }
            for (int x = 0; x < sourceWidth; ++x) {
                const QRgb pixel = line[x];
                quint64 *sum = &sums[std::size_t(columnOf[std::size_t(x)]) * 4];
                sum[0] += quint64(qRed(pixel));
                sum[1] += quint64(qGreen(pixel));
                sum[2] += quint64(qBlue(pixel));
                sum[3] += quint64(qAlpha(pixel));
            }
        }
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint64 count = quint64(columnCount[std::size_t(x)]) * rows;
            const quint64 *sum = &sums[std::size_t(x) * 4];
            const auto mean = [count](quint64 total) { return int((total + count / 2) / qMax<quint64>(1, count)); };
            out[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), alpha ? mean(sum[3]) : 255);
        }
    }
    return result;
}

// One image being decoded: JPEG through a handler of its own (see
// jpeghandlers.h), anything else through QImageReader. The bytes are copied
// once into the buffer both read from.
class PageDecoder
{
public:
    explicit PageDecoder(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_buffer(&m_bytes)
    {
    }

    // The header read; false when the image is refused. A reader that cannot
    // tell the size before decoding (few formats) is left to decode: nothing
    // says the image is oversized.
    bool open()
    {
        if (!m_buffer.open(QIODevice::ReadOnly))
            return false;
        m_jpeg = createJpegReadHandler(&m_buffer, m_bytes);
        if (m_jpeg) {
            m_size = m_jpeg->canRead() ? m_jpeg->option(QImageIOHandler::Size).toSize() : QSize();
        } else {
            m_reader.setDevice(&m_buffer);
            m_size = m_reader.size();
        }
        return !m_size.isValid() || isSensiblePageSize(m_size);
    }

    QSize size() const { return m_size; }

    // Other readers decode whole and scale afterwards: no memory is saved,
    // and the caller's own smooth scale looks better than two in a row.
    bool scalesWhileDecoding() const { return m_jpeg || m_reader.format() == "jpeg"; }

    void setScaledSize(const QSize &size)
    {
        m_scaledSize = size;
        if (m_jpeg)
            m_jpeg->setOption(QImageIOHandler::ScaledSize, size);
        else
            m_reader.setScaledSize(size);
    }

    // Decodes within the process's decode budget (DecodePixelBudget), for
    // the pixels the reader will hold: the scaled size where it scales
    // while decoding, else the whole image. A reader that cannot scale while
    // decoding and is given reduceTo brings the image down to it before its
    // share of the budget goes back, so the whole image never outlives the
    // share.
    QImage read(const QSize &reduceTo = QSize())
    {
        const QSize decoded = m_scaledSize.isValid() && scalesWhileDecoding() ? m_scaledSize : m_size;
        DecodePixelBudget::Share share
                = DecodePixelBudget::process().take(decoded.isValid() ? qint64(decoded.width()) * decoded.height() : 0);
        QImage image = readNow();
        if (reduceTo.isValid() && !image.isNull()
            && (image.width() > reduceTo.width() || image.height() > reduceTo.height()))
            image = averagedDown(image, reduceTo.boundedTo(image.size()));
        return image;
    }

private:
    QImage readNow()
    {
        if (!m_jpeg)
            return m_reader.read();
        QImage image;
        if (!m_jpeg->read(&image))
            return QImage();
        return image;
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QImageIOHandler> m_jpeg;
    QImageReader m_reader;
    QSize m_size;
    QSize m_scaledSize;
};

// Above this many pixels a page that the reader decodes whole is brought
// down inside its decode, as a JPEG is while decoding: at that size the
// whole image is the memory that matters. Smaller ones keep the single
// smooth scale of the caller, which looks better than two in a row.
constexpr qint64 reduceInsideDecodeAbove = qint64(1) << 24;

} // namespace

bool isSensiblePageSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= maxPagePixels;
}

QSize pageImageSize(const QByteArray &bytes)
{
    PageDecoder decoder(bytes);
    decoder.open();
    return decoder.size();
}

QImage decodePageImage(const QByteArray &bytes, const QSize &bound)
{
    PageDecoder decoder(bytes);
    if (!decoder.open())
        return QImage();
    const QSize size = decoder.size();
    if (bound.isValid() && size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        decoder.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return decoder.read();
}

QImage decodePageImageAtLeast(const QByteArray &bytes, const QSize &minimum, QSize *originalSize)
{
    return decodePageImageAtLeast(
            bytes, [minimum](const QSize &) { return minimum; }, originalSize);
}

QImage decodePageImageAtLeast(const QByteArray &bytes, const std::function<QSize(const QSize &)> &minimumFor,
                              QSize *originalSize)
{
    PageDecoder decoder(bytes);
    const bool sensible = decoder.open();
    const QSize size = decoder.size();
    if (originalSize)
        *originalSize = size;
    if (!sensible)
        return QImage();
    const QSize minimum = size.isValid() ? minimumFor(size) : QSize();
    QSize reduceTo;
    if (minimum.isValid()) {
        int factor = 1;
        while (factor < 8 && size.width() / (factor * 2) >= minimum.width()
               && size.height() / (factor * 2) >= minimum.height())
            factor *= 2;
        // The reader picks its factor from whole quotients, so the sizes
        // asked for are the quotients rounded down.
        const QSize reduced(size.width() / factor, size.height() / factor);
        if (factor > 1 && decoder.scalesWhileDecoding())
            decoder.setScaledSize(reduced);
        else if (factor > 1 && qint64(size.width()) * size.height() > reduceInsideDecodeAbove)
            reduceTo = reduced;
    }
    QImage image = decoder.read(reduceTo);
    if (originalSize && !size.isValid() && !image.isNull())
        *originalSize = image.size();
    return image;
}
