/*
 * Translates wheel, pinch and mouse events into calls on the view, which does the scrolling,
 * zooming and page turning. What has to last between events is kept here: the partial zoom step,
 * the flag that the wheel has met a page edge, and the press and last drag positions. A wheel
 * event zooms with Control and otherwise scrolls, by pixels when the device reports them and by
 * angle if not; both scrolling paths share the edge logic.
 */
#include "pageview/pageviewinput.h"

#include "configuration.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

using Tessary::Configuration;

namespace {

constexpr int wheelZoomUnit = 120;
constexpr qint64 wheelZoomWindowMs = 400;
constexpr int dragTurnLimit = 25;

bool haveSettings()
{
    return Configuration::instance().getSettings() != nullptr;
}

} // namespace

PageViewInput::PageViewInput(View *target)
    : m_view(target)
{
}

// Wheel

void PageViewInput::wheel(QWheelEvent *event)
{
    if (!m_view->acceptsInput())
        return;
    // Control has to be the only modifier; with Shift added, the event scrolls.
    if (event->modifiers() == Qt::ControlModifier && event->angleDelta().y() != 0) {
        m_view->stopScrolling(false);
        m_wheelEdge = false;
        // After a pause of more than 400 ms the partial step is dropped, so an old remainder
        // cannot tip a new gesture into a zoom.
        if (!m_wheelZoomTimer.isValid() || m_wheelZoomTimer.elapsed() > wheelZoomWindowMs)
            m_wheelZoomAccumulator = 0;
        m_wheelZoomTimer.restart();
        m_wheelZoomAccumulator += event->angleDelta().y();
        // Division and remainder both round toward zero and keep the sign: -250 gives -2 steps and
        // leaves -10 for the next event.
        const int steps = m_wheelZoomAccumulator / wheelZoomUnit;
        m_wheelZoomAccumulator %= wheelZoomUnit;
        if (steps != 0)
            m_view->zoomBy(steps);
        event->accept();
        return;
    }
    m_wheelZoomAccumulator = 0;
    if (event->pixelDelta().isNull())
        wheelScrollByAngle(event);
    else
        wheelScrollByPixels(event);
}

// A turn needs an edge met earlier, unless the setting asks for single steps or the page fits the
// view and has nothing to scroll.
bool PageViewInput::wheelTurnAllowed() const
{
    const QScrollBar *bar = m_view->verticalBar();
    const bool singleStep = haveSettings() && Configuration::instance().getUseSingleScrollStepToTurnPage();
    return m_wheelEdge || singleStep || bar->minimum() == bar->maximum();
}

// Turns the page at an edge when the wheel detector agrees; false when the
// edge flag was set instead (the caller scrolls or stops).
bool PageViewInput::wheelTurnAtEdge(QWheelEvent *event, bool forward)
{
    if (!wheelTurnAllowed()) {
        m_wheelEdge = true;
        return false;
    }
    // If the detector holds back, the result is still true, so the angle path does not scroll, and
    // the edge flag stays set for the next event. A completed turn clears it, so a page taller
    // than the view has to reach its edge again.
    if (m_view->wheelTurns(event, forward)) {
        m_view->turn(forward);
        m_view->stopScrolling(true);
        event->accept();
        m_wheelEdge = false;
    }
    return true;
}

void PageViewInput::wheelScrollByAngle(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const QScrollBar *bar = m_view->verticalBar();
    // Any horizontal part makes the whole event a horizontal scroll, which never turns the page.
    if (delta.x() != 0) {
        m_view->scrollWheel(true, delta.x());
        return;
    }
    if (m_view->showsStrip()) {
        m_view->scrollWheel(false, delta.y());
        return;
    }
    const bool noTurning = haveSettings() && Configuration::instance().getDoNotTurnPageOnScroll();
    // The edge is tested before scrolling, so the event that brings the page to its end only
    // scrolls; a later one sets the flag or turns.
    if (delta.y() < 0 && bar->value() == bar->maximum() && !noTurning) {
        if (wheelTurnAtEdge(event, true))
            return;
    } else if (delta.y() > 0 && bar->value() == bar->minimum() && !noTurning) {
        if (wheelTurnAtEdge(event, false))
            return;
    }
    m_view->scrollWheel(false, delta.y());
}

void PageViewInput::wheelScrollByPixels(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta();
    m_view->stopScrolling(false);
    const QScrollBar *vertical = m_view->verticalBar();
    const QScrollBar *horizontal = m_view->horizontalBar();
    // Here the scroll comes first and the edge is tested on the result, so the event that reaches
    // the edge already counts as meeting it. A delta of -30 raises the bar's value by 30.
    m_view->scrollTo(horizontal->value() - delta.x(), vertical->value() - delta.y());
    if (m_view->showsStrip())
        return;
    const bool noTurning = haveSettings() && Configuration::instance().getDoNotTurnPageOnScroll();
    if (delta.y() < 0) {
        if (vertical->value() != vertical->maximum() || noTurning)
            return;
        wheelTurnAtEdge(event, true);
    } else if (delta.y() > 0) {
        if (vertical->value() != vertical->minimum() || noTurning)
            return;
        wheelTurnAtEdge(event, false);
    }
}

// Pinch

bool PageViewInput::gesture(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    // While the view takes no input the pinch is still accepted, but has no effect.
    if (m_view->acceptsInput()) {
        switch (pinch->state()) {
        case Qt::GestureStarted:
            m_view->beginPinch();
            break;
        case Qt::GestureUpdated:
            // The factor covers the whole gesture since its start, not the change since the last
            // update, so it must not be multiplied up.
            m_view->pinchTo(pinch->totalScaleFactor());
            break;
        case Qt::GestureFinished:
        case Qt::GestureCanceled:
            m_view->endPinch();
            break;
        default:
            break;
        }
    }
    event->accept(pinch);
    return true;
}

// Mouse

void PageViewInput::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The press position stays fixed to measure the whole drag, while the last position advances
    // with each move.
    m_pressPosition = event->position();
    m_lastDragPosition = event->position();
    m_view->showDragging(true);
    event->accept();
}

void PageViewInput::move(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF position = event->position();
    const QScrollBar *vertical = m_view->verticalBar();
    const QScrollBar *horizontal = m_view->horizontalBar();
    // The page follows the pointer: moving it 10 to the left raises the horizontal position by 10.
    m_view->scrollTo(int(m_lastDragPosition.x() - position.x()) + horizontal->sliderPosition(),
                     int(m_lastDragPosition.y() - position.y()) + vertical->sliderPosition());
    m_lastDragPosition = position;
}

void PageViewInput::release(QMouseEvent *event)
{
    if (event->button() == Qt::ForwardButton || event->button() == Qt::BackButton) {
        if (m_view->acceptsInput()) {
            // Reading right to left swaps the two buttons: forward then gives turn(false) and back
            // gives turn(true).
            m_view->turn((event->button() == Qt::ForwardButton) != m_view->readsRightToLeft());
            event->accept();
        }
        return;
    }
    // Read before the flag is cleared below, because the drag test still needs it.
    const bool wasDragging = m_dragging;
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_view->showDragging(false);
        event->accept();
    }
    const int mode = haveSettings() ? Configuration::instance().getMouseMode() : 0;
    const QPointF moved = event->position() - m_pressPosition;
    // Only a move of more than 25 from the press counts as a drag and suppresses the click: 20 by
    // 20 is about 28 and drags, 20 by 10 is about 22 and clicks. Without a drag under way the
    // press position is out of date, so it is not considered.
    const bool dragged = wasDragging && std::hypot(moved.x(), moved.y()) > dragTurnLimit;
    // In mode 1 the button picks the direction, in mode 2 the half of the view that was clicked;
    // other modes, including the 0 used without settings, do not turn on a click.
    if (mode == 1 && !dragged) {
        if (event->button() == Qt::LeftButton) {
            m_view->turnTowards(true);
            event->accept();
        } else if (event->button() == Qt::RightButton) {
            m_view->turnTowards(false);
            event->accept();
        }
    } else if (mode == 2 && !dragged && event->button() == Qt::LeftButton) {
        m_view->turnTowards(event->position().x() < m_view->viewWidth() / 2);
    }
}
