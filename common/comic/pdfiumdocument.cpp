/*
 * Opens a PDF through Qt PDF and renders its pages as opaque images. open() must succeed before
 * the other calls give anything but zero or empty results. renderSize() and renderPage() both get
 * their size from renderSizeForPointSize(), so a caller can reserve memory for a page before
 * rendering it. Library calls share one lock, while the work on finished pixels runs outside it.
 */
#include "pdfiumdocument.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <algorithm>
#include <cmath>

namespace {

// Held around every call into the PDF library of the process.
QBasicMutex pdfLock;

constexpr double dotsPerInch = 150.0;
constexpr double minimumLongSide = 2560.0;
constexpr double maximumSide = 32768.0;

// The library draws on transparent pixels; a page shows what it draws over
// white paper.
void flattenOntoWhite(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 255)
                continue;
            // The 127 rounds to the nearest value: black at alpha 128 gives (0 + 32385 + 127) /
            // 255 = 127, and alpha 0 gives 255. The formula needs colours not yet multiplied by
            // alpha, hence the conversion to ARGB32 before the call.
            const auto blend = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
            line[x] = qRgba(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel)), 255);
        }
    }
}

} // namespace

bool isValidPageSize(double width, double height)
{
    return std::isfinite(width) && std::isfinite(height) && width >= 1.0 && height >= 1.0;
}

PdfiumDocument::PdfiumDocument() = default;

PdfiumDocument::~PdfiumDocument()
{
    QMutexLocker locker(&pdfLock);
    // Reset by hand because closing the document calls the library; left to the member's own
    // destruction, it would happen after the lock is released.
    m_document.reset();
}

bool PdfiumDocument::open(const QString &path)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug().noquote() << QStringLiteral("unable to open file : ") + path;
            return false;
        }
    }
    QMutexLocker locker(&pdfLock);
    m_document = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = m_document->load(path);
    m_loaded = error == QPdfDocument::Error::None && m_document->status() == QPdfDocument::Status::Ready;
    if (!m_loaded)
        qDebug() << int(error);
    return m_loaded;
}

int PdfiumDocument::pageCount() const
{
    if (!m_loaded)
        return 0;
    QMutexLocker locker(&pdfLock);
    return m_document->pageCount();
}

QSize PdfiumDocument::renderSizeForPointSize(const QSizeF &points)
{
    double width = points.width();
    double height = points.height();
    if (!isValidPageSize(width, height))
        return QSize();
    width *= dotsPerInch / 72.0;
    height *= dotsPerInch / 72.0;
    // A huge finite size can become infinite when scaled.
    if (!isValidPageSize(width, height))
        return QSize();

    double longSide = std::max(width, height);
    if (longSide < minimumLongSide) {
        const double scale = minimumLongSide / longSide;
        width *= scale;
        height *= scale;
        longSide = std::max(width, height);
    }
    // The smaller factor meets both limits. A page of 72 x 72000 points is 150 x 150000 pixels at
    // 150 dpi; the side limit gives 0.218, the area limit 0.863, so it renders at 32 x 32768.
    const double sideFactor = std::min(maximumSide / longSide, 1.0);
    double areaFactor = 1.0;
    if (width * height > double(maximumPixels))
        areaFactor = std::sqrt(double(maximumPixels) / (width * height));
    const double factor = std::min(sideFactor, areaFactor);
    // Rounding down keeps the area within the limit; a very thin page still gets one pixel.
    const int pixelWidth = std::max(1, int(std::floor(factor * width)));
    const int pixelHeight = std::max(1, int(std::floor(factor * height)));
    return QSize(pixelWidth, pixelHeight);
}

QSize PdfiumDocument::renderSize(int pageIndex) const
{
    if (!m_loaded)
        return QSize();
    QMutexLocker locker(&pdfLock);
    if (pageIndex < 0 || pageIndex >= m_document->pageCount())
        return QSize();
    return renderSizeForPointSize(m_document->pagePointSize(pageIndex));
}

QImage PdfiumDocument::renderPage(int pageIndex)
{
    if (!m_loaded)
        return QImage();

    // The lock is not recursive: calling pageCount() or renderSize() from here would deadlock.
    QMutexLocker locker(&pdfLock);
    if (pageIndex < 0 || pageIndex >= m_document->pageCount()) {
        qDebug() << int(QPdfDocument::Error::Unknown);
        return QImage();
    }
    const QSize size = renderSizeForPointSize(m_document->pagePointSize(pageIndex));
    if (!size.isValid())
        return QImage();

    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::OptimizedForLcd);
    QImage rendered = m_document->render(pageIndex, size, options);
    // Conversion and flattening touch only this image, so other threads can use the library
    // meanwhile.
    locker.unlock();

    if (rendered.isNull()) {
        qDebug() << "Image too large, OOM";
        return QImage();
    }
    if (rendered.format() != QImage::Format_ARGB32)
        rendered.convertTo(QImage::Format_ARGB32);
    if (rendered.isNull()) {
        qDebug() << "Image too large, OOM";
        return QImage();
    }
    flattenOntoWhite(rendered);
    return rendered;
}
