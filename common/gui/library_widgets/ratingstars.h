#pragma once

#include <QPolygonF>
#include <QSize>

// The shape and value of one comic's rating: up to five ten-point stars, each
// drawn in a unit square that the painter scales to `scale` pixels.
class RatingStars
{
public:
    static constexpr int scale = 20;

    explicit RatingStars(int starCount = 1);

    int starCount() const { return m_starCount; }
    void setStarCount(int starCount) { m_starCount = starCount; }
    int maxStarCount() const { return m_maxStarCount; }

    // Outer and inner corners alternate, starting straight up.
    const QPolygonF &starPolygon() const { return m_starPolygon; }
    // Kept beside the star, never drawn.
    const QPolygonF &diamondPolygon() const { return m_diamondPolygon; }

    // 100 x 20: five stars at the painting scale.
    QSize sizeHint() const { return scale * QSize(m_maxStarCount, 1); }

private:
    QPolygonF m_starPolygon;
    QPolygonF m_diamondPolygon;
    int m_starCount = 1;
    int m_maxStarCount = 5;
};
