/*
 * Both outlines are computed once, in the constructor, inside a unit square centred on (0.5, 0.5).
 */
#include "gui/library_widgets/ratingstars.h"

#include <cmath>

RatingStars::RatingStars(int starCount)
    : m_starCount(starCount)
{
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from -90: i = 0 gives (0.5, 0.2), the top tip.
        const double angle = i * 0.628318530718 - 1.570796326795;
        const double radius = (i % 2 == 0) ? double(0.3f) : double(0.15f);
        m_starPolygon << QPointF(0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle));
    }
    m_diamondPolygon << QPointF(0.4, 0.5) << QPointF(0.5, 0.4) << QPointF(0.6, 0.5) << QPointF(0.5, 0.6)
                     << QPointF(0.4, 0.5);
}
