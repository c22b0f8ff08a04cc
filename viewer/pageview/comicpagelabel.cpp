/*
 * Paints the fold shadow as a separate pass after the label has drawn its pixmap, limited to the
 * region being repainted, so the pixmap itself stays unchanged.
 */
#include "pageview/comicpagelabel.h"

#include "pageview/seamshadow.h"

#include <QPaintEvent>
#include <QPainter>

namespace Tessary {

ComicPageLabel::ComicPageLabel(QWidget *parent)
    : QLabel(parent)
{
    setAccessibleName(tr("Page"));
}

void ComicPageLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_shadowEnabled || pixmap().isNull())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    drawSeamShadow(&painter, QRectF(contentsRect()), m_seamRatio, m_seamOrientation);
}

} // namespace Tessary
