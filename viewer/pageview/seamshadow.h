#pragma once

#include <QRectF>
#include <Qt>

class QPainter;

namespace Tessary {

// Where the shadow goes: the band across the seam and the seam line; both
// empty when there is nothing to draw.
struct SeamShadowGeometry
{
    QRectF band;
    QRectF line;
};
SeamShadowGeometry seamShadowGeometry(const QRectF &rect, double ratio, Qt::Orientation orientation);

// Draws the fold shadow of a double page over `rect`: a soft band across the
// seam, which lies at `ratio` of the width (Qt::Vertical, pages side by side)
// or of the height (Qt::Horizontal, pages stacked), and a thin seam line. The
// band is at most 36 px on each side and never wider than the nearer page.
void drawSeamShadow(QPainter *painter, const QRectF &rect, double ratio, Qt::Orientation orientation);

} // namespace Tessary
