#pragma once

#include <QPoint>
#include <QSize>
#include <QtGlobal>

// A zoom of the page view in progress. While the zoom moves, the shown
// pixmap is stretched at once; only once it has rested is the page made
// again at its final size. The anchor is the point of the page under the
// pointer, which stays where it is.
struct LiveZoom
{
    bool pending = false;
    // The page label's own scaling before the stretch took it over.
    bool labelScaledContents = false;
    QSize labelSize { -1, -1 };
    int startPercent = 100;
    // The zoom when a pinch began.
    int pinchStartPercent = 100;
    // Where the pointer was in the viewport, and the point of the page
    // label under it as a fraction of the label's size (0 to 1 each way).
    QPoint anchorViewportPoint;
    double anchorRelativeX = 0.5;
    double anchorRelativeY = 0.5;

    // The label's size at a zoom percent, scaled from where the live zoom
    // began; at least one pixel each way.
    QSize labelSizeAt(int percent) const
    {
        const auto side = [&](int saved) { return qMax(1, qRound(double(saved) * percent / startPercent)); };
        return QSize(side(labelSize.width()), side(labelSize.height()));
    }
};
