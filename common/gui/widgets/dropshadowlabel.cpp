/*
 * Paints the label's text twice, in the shadow colour and then in the text colour, in place of
 * QLabel's own painting, so markup in the text is not interpreted.
 */
#include "gui/widgets/dropshadowlabel.h"

#include <QPainter>

DropShadowLabel::DropShadowLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

DropShadowLabel::DropShadowLabel(QWidget *parent)
    : QLabel(parent)
{
}

void DropShadowLabel::setColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void DropShadowLabel::setDropShadowColor(const QColor &color)
{
    m_shadowColor = color;
    update();
}

void DropShadowLabel::drawText(QPainter *painter, QPoint offset, const QColor &color)
{
    painter->setPen(color);
    painter->drawText(rect().translated(offset), int(alignment()), text());
}

void DropShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const int left = contentsMargins().left();
    // The shadow goes first, one pixel lower; in the other order it would cover the text.
    drawText(&painter, QPoint(left, 1), m_shadowColor);
    drawText(&painter, QPoint(left, 0), m_textColor);
}
