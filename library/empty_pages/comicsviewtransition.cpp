/*
 * Fills the widget with the theme's grid background in paintEvent(), while applyTheme() puts the
 * same colour in the style sheet and asks for a repaint.
 */
#include "empty_pages/comicsviewtransition.h"

#include <QPainter>

ComicsViewTransition::ComicsViewTransition(QWidget *parent)
    : QWidget(parent)
{
    initTheme(this);
}

void ComicsViewTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme.gridAndInfoView.backgroundColor);
}

void ComicsViewTransition::applyTheme(const Theme &current)
{
    setStyleSheet(QStringLiteral("QWidget {background:%1}").arg(current.gridAndInfoView.backgroundColor.name()));
    update();
}
