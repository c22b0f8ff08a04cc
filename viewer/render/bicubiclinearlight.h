#pragma once

#include <QImage>

// The image scaled to exactly width x height with a cubic filter on
// linear-light premultiplied colours in fixed point, in
// QImage::Format_ARGB32; large images are split over up to four threads.
// Re-entrant.
QImage scaleBicubicLinearLight(const QImage &image, int width, int height);

namespace TessaryResample {

// The same with at most maxThreads threads (at least one).
QImage bicubicLinearLight(const QImage &image, int width, int height, int maxThreads);

// Below this many intermediate samples (source height x target width) one
// thread does all the work.
constexpr qint64 bicubicThreadThreshold = 262144;

} // namespace TessaryResample
