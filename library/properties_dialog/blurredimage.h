#pragma once

#include <QImage>
#include <QRect>

// The image, as premultiplied ARGB32, with the area of the rectangle (edges
// included) softened by four passes of an exponential moving average: down
// every column, along every row, up every column, back along every row.
QImage blurredImage(const QImage &image, const QRect &rect);
