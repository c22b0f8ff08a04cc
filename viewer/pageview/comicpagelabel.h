#pragma once

#include <QLabel>

namespace Tessary {

// The label that shows the page of the page view, with the fold shadow over
// a composed double page when it is enabled.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shadowEnabled = false;
    qreal m_seamRatio = 0.5;
    Qt::Orientation m_seamOrientation = Qt::Vertical;
};

} // namespace Tessary
