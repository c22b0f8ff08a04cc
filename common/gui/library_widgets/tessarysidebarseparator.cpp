#include "gui/library_widgets/tessarysidebarseparator.h"

#include <QPainter>

TessarySideBarSeparator::TessarySideBarSeparator(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void TessarySideBarSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(5, 0, width() - 10, height()), m_color);
}
