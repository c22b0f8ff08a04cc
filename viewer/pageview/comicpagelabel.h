#pragma once

#include <QLabel>

namespace Tessary {

// The label that shows the page of the page view. It keeps what the fold
// shadow of a composed double page needs (on or off, where the seam lies);
// drawing the shadow is the overlays' part.
class ComicPageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ComicPageLabel(QWidget *parent = nullptr);

    void setShadowEnabled(bool enabled) { m_shadowEnabled = enabled; }
    bool shadowEnabled() const { return m_shadowEnabled; }
    void setSeam(qreal ratio, Qt::Orientation orientation)
    {
        m_seamRatio = ratio;
        m_seamOrientation = orientation;
    }
    qreal seamRatio() const { return m_seamRatio; }
    Qt::Orientation seamOrientation() const { return m_seamOrientation; }

private:
    bool m_shadowEnabled = false;
    qreal m_seamRatio = 0.5;
    Qt::Orientation m_seamOrientation = Qt::Vertical;
};

} // namespace Tessary
