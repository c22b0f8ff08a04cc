/*
 * A left click is turned into a star count, stored in the widget and announced through
 * commitData(); leaving the widget ends the editing.
 */
#include "gui/library_widgets/stareditor.h"

#include <QMouseEvent>

#include <cmath>

StarEditor::StarEditor(QWidget *parent)
    : QWidget(parent)
{
}

QSize StarEditor::sizeHint() const
{
    return m_stars.sizeHint();
}

void StarEditor::paintEvent(QPaintEvent *) { }

void StarEditor::mouseMoveEvent(QMouseEvent *) { }

void StarEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(std::floor(event->position().x()));
    // Each star is 100 / 5 = 20 pixels wide, so x = 45 gives 45 / 20 + 1 = 3.
    const int star = x / (m_stars.sizeHint().width() / m_stars.maxStarCount()) + 1;
    if (star < 1 || star > m_stars.maxStarCount() || star == m_stars.starCount())
        return;
    m_stars.setStarCount(star);
    // Set before the signal, so a slot reading ratingChosen() already sees true.
    m_ratingChosen = true;
    emit commitData();
}

void StarEditor::leaveEvent(QEvent *)
{
    emit editingFinished();
}
