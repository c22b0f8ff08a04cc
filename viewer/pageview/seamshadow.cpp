/*
 * Works out and paints the fold between two pages shown as one picture. The geometry is computed
 * apart from the painting and comes back empty when no fold fits, which tells the painting to
 * leave the picture alone.
 */
#include "pageview/seamshadow.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace Tessary {

namespace {

constexpr double maxHalfWidth = 36.0;
constexpr int seamLineAlpha = 145;

struct Stop
{
    double at;
    int alpha;
};

// Alpha is 0 at both ends, so the band has no hard border, and it peaks at 0.50, where the seam
// lies.
constexpr Stop gradientStops[] = { { 0.00, 0 },   { 0.32, 8 },  { 0.42, 35 }, { 0.48, 90 },
                                   { 0.50, 125 }, { 0.54, 72 }, { 0.68, 18 }, { 1.00, 0 } };

} // namespace

SeamShadowGeometry seamShadowGeometry(const QRectF &rect, double ratio, Qt::Orientation orientation)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    const bool vertical = orientation == Qt::Vertical;
    const double length = vertical ? rect.width() : rect.height();
    const double s = length * ratio;
    // A width of 1000 at ratio 0.5 gives b = 36; at ratio 0.02 the nearer page is 20 wide and b =
    // 20.
    const double b = std::min(std::min(s, length - s), maxHalfWidth);
    // Written as a negation so that a NaN ratio ends here too, like a ratio of 0 or 1.
    if (!(b > 0))
        return {};
    const double c = (vertical ? rect.left() : rect.top()) + s;
    if (vertical)
        return { QRectF(c - b, rect.top(), 2 * b, rect.height()), QRectF(c - 0.5, rect.top(), 1, rect.height()) };
    return { QRectF(rect.left(), c - b, rect.width(), 2 * b), QRectF(rect.left(), c - 0.5, rect.width(), 1) };
}

void drawSeamShadow(QPainter *painter, const QRectF &rect, double ratio, Qt::Orientation orientation)
{
    if (!painter)
        return;
    const SeamShadowGeometry geometry = seamShadowGeometry(rect, ratio, orientation);
    const QRectF &band = geometry.band;
    if (band.isEmpty())
        return;
    if (painter->hasClipping() && !painter->clipBoundingRect().intersects(band))
        return;

    const bool vertical = orientation == Qt::Vertical;
    QLinearGradient gradient = vertical ? QLinearGradient(band.left(), 0, band.right(), 0)
                                        : QLinearGradient(0, band.top(), 0, band.bottom());
    for (const Stop &stop : gradientStops)
        gradient.setColorAt(stop.at, QColor(0, 0, 0, stop.alpha));

    painter->save();
    // Keeps the line inside the picture when the nearer page is under half a pixel wide.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->fillRect(band, gradient);
    painter->fillRect(geometry.line, QColor(0, 0, 0, seamLineAlpha));
    painter->restore();
}

} // namespace Tessary
