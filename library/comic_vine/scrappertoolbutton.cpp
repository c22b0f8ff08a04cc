/*
 * Draws a small push button of fixed size with an optional accent stripe along one side, in the
 * theme's colour.
 */
#include "scrappertoolbutton.h"

#include <QPainter>

ScrapperToolButton::ScrapperToolButton(Appearance appearance, QWidget *parent)
    : QPushButton(parent)
    , m_appearance(appearance)
{
    setFixedSize(18, 17);
    initTheme(this);
}

void ScrapperToolButton::paintEvent(QPaintEvent *event)
{
    // The stripe first, in a painter of its own; the button paints over it.
    if (m_appearance != Default) {
        QPainter painter(this);
        // The button is 18 pixels wide, so Left fills columns 16 and 17 at its right edge and
        // Right fills columns 0 and 1.
        painter.fillRect(m_appearance == Left ? QRect(16, 0, 2, 18) : QRect(0, 0, 2, 18), m_fillColor);
    }
    QPushButton::paintEvent(event);
}

void ScrapperToolButton::applyTheme(const Theme &current)
{
    setStyleSheet(current.metadataScraperDialog.toolButtonStyleSheet);
    m_fillColor = current.metadataScraperDialog.toolButtonAccentColor;
    // The stripe's colour is not part of the style sheet, so a repaint is asked for here.
    update();
}
