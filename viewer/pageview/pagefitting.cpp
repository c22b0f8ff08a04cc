/*
 * Works out how large a page appears and makes the pixmap for that size. The functions keep no
 * state: the label size comes from the fit and the zoom, is turned into device pixels, and can
 * then serve as the target of the scaling. The zoom percent is used as given, so limiting it with
 * clampZoomPercent is up to the caller.
 */
#include "pageview/pagefitting.h"

#include "imagescaling.h"

#include <QImage>
#include <QtMath>

#include <cmath>

namespace Tessary {

int clampZoomPercent(int percent)
{
    return qBound(minimumZoomPercent, percent, maximumZoomPercent);
}

QSize fittedPageSize(QSize pageSize, QSize viewSize, int fitMode, bool enlarge, int zoomPercent)
{
    QSize size = pageSize;
    const int w = viewSize.width();
    const int h = viewSize.height();
    // The zero side never decides the scale, so the other side follows the page's proportions: a
    // 1000 x 1500 page fitted to a width of 800 becomes 800 x 1200.
    switch (fitMode) {
    case 1:
        if (enlarge || size.width() >= w)
            size.scale(w, 0, Qt::KeepAspectRatioByExpanding);
        break;
    case 2:
        if (enlarge || size.height() >= h)
            size.scale(0, h, Qt::KeepAspectRatioByExpanding);
        break;
    case 3:
        break;
    default:
        size.scale(w, h, Qt::KeepAspectRatio);
        break;
    }
    if (zoomPercent != 100) {
        // Integer product, single-precision division: the width the zoom
        // indicator's arithmetic gives (150 % of 1000 px is 1500).
        const int width = int(std::floor(float(zoomPercent * size.width()) / 100.0f));
        size.scale(width, 0, Qt::KeepAspectRatioByExpanding);
    }
    return size;
}

// At a ratio of 1.5, a 333 x 500 label needs 500 x 750 pixels, as 499.5 rounds up.
QSize devicePixelSize(QSize labelSize, qreal ratio)
{
    return QSize(int(std::round(labelSize.width() * ratio)), int(std::round(labelSize.height() * ratio)));
}

namespace {

QPixmap scaleWithResampler(const QPixmap &page, QSize targetSize, int scalingMethod)
{
    const QImage image = page.toImage();
    const QImage scaled = scalingMethod == 2 ? scaleLanczos(image, targetSize.width(), targetSize.height())
                                             : scaleBicubicLinearLight(image, targetSize.width(), targetSize.height());
    return QPixmap::fromImage(scaled);
}

} // namespace

QPixmap scalePageForDisplay(const QPixmap &page, QSize targetSize, int scalingMethod)
{
    // Equal sizes skip resampling, which would cost time and could soften the page.
    if (page.size() == targetSize)
        return page;
    switch (scalingMethod) {
    case 0:
        return page.scaled(targetSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    case 1:
        return page.scaled(targetSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case 2:
    case 3:
        return scaleWithResampler(page, targetSize, scalingMethod);
    default:
        return page;
    }
}

} // namespace Tessary
