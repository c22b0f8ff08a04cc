/*
 * Softens a rectangle of an image in place on a converted copy, running the same one-directional
 * blur over its columns and rows from both ends.
 */
#include "blurredimage.h"

#include <array>

namespace {

// One run of pixels: the first seeds the accumulators (in 1/16 units), each
// following one moves them an eighth of the way towards itself.
void blurRun(QImage &image, QPoint start, QPoint step, int length)
{
    // Four bytes per pixel holds because blurredImage() converts to a 32-bit format first.
    auto pixelAt
            = [&image](QPoint point) { return reinterpret_cast<uchar *>(image.scanLine(point.y())) + point.x() * 4; };
    std::array<int, 4> accumulators {};
    uchar *first = pixelAt(start);
    for (int channel = 0; channel < 4; ++channel)
        accumulators[channel] = first[channel] << 4;
    QPoint point = start;
    for (int index = 1; index < length; ++index) {
        point += step;
        uchar *pixel = pixelAt(point);
        for (int channel = 0; channel < 4; ++channel) {
            // From 0, a pixel of 80 adds (1280 - 0) * 2 / 16 = 160, written back as 160 >> 4 = 10.
            accumulators[channel] += ((pixel[channel] << 4) - accumulators[channel]) * 2 / 16;
            pixel[channel] = static_cast<uchar>(accumulators[channel] >> 4);
        }
    }
}

} // namespace

QImage blurredImage(const QImage &image, const QRect &rect)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Clipping keeps the pixel pointers inside the image; a rectangle wholly outside returns the
    // converted copy unblurred.
    const QRect area = rect.intersected(result.rect());
    if (area.isEmpty())
        return result;
    const int width = area.width();
    const int height = area.height();
    for (int x = area.left(); x <= area.right(); ++x)
        blurRun(result, QPoint(x, area.top()), QPoint(0, 1), height);
    for (int y = area.top(); y <= area.bottom(); ++y)
        blurRun(result, QPoint(area.left(), y), QPoint(1, 0), width);
    // A run smears only in its own direction, so the reverse passes even out the shift.
    for (int x = area.left(); x <= area.right(); ++x)
        blurRun(result, QPoint(x, area.bottom()), QPoint(0, -1), height);
    for (int y = area.top(); y <= area.bottom(); ++y)
        blurRun(result, QPoint(area.right(), y), QPoint(-1, 0), width);
    return result;
}
