#pragma once

#include <QPixmap>
#include <QSize>

namespace Tessary {

inline constexpr int minimumZoomPercent = 30;
inline constexpr int maximumZoomPercent = 500;
inline constexpr int zoomStepPercent = 10;

int clampZoomPercent(int percent);

// The size a page of pageSize is shown at in a view of viewSize: fitted by
// fitMode (1 width, 2 height, 3 full size, any other value the whole page),
// enlarged past its own size only when enlarge says so (fitting the page
// always enlarges), then zoomed by zoomPercent.
QSize fittedPageSize(QSize pageSize, QSize viewSize, int fitMode, bool enlarge, int zoomPercent);

// The device pixels of a label of labelSize at ratio: each side rounded
// half away from zero.
QSize devicePixelSize(QSize labelSize, qreal ratio);

// The page scaled to targetSize by SCALING_METHOD: 0 nearest, 1 bilinear,
// 2 Lanczos, 3 linear-light bicubic, any other value unscaled. A page that
// already has the size comes back as it is.
QPixmap scalePageForDisplay(const QPixmap &page, QSize targetSize, int scalingMethod);

} // namespace Tessary
