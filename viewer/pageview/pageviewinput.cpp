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
    : view(target)
{
}

// Wheel

void PageViewInput::wheel(QWheelEvent *event)
{
    if (!view->acceptsInput())
        return;
    if (event->modifiers() == Qt::ControlModifier && event->angleDelta().y() != 0) {
        view->stopScrolling(false);
        wheelEdge = false;
        if (!wheelZoomTimer.isValid() || wheelZoomTimer.elapsed() > wheelZoomWindowMs)
            wheelZoomAccumulator = 0;
        wheelZoomTimer.restart();
        wheelZoomAccumulator += event->angleDelta().y();
        const int steps = wheelZoomAccumulator / wheelZoomUnit;
        wheelZoomAccumulator %= wheelZoomUnit;
        if (steps != 0)
            view->zoomBy(steps);
        event->accept();
        return;
    }
    wheelZoomAccumulator = 0;
    if (event->pixelDelta().isNull())
        wheelScrollByAngle(event);
    else
        wheelScrollByPixels(event);
}

bool PageViewInput::wheelTurnAllowed() const
{
    const QScrollBar *bar = view->verticalBar();
    const bool singleStep = haveSettings() && Configuration::instance().getUseSingleScrollStepToTurnPage();
    return wheelEdge || singleStep || bar->minimum() == bar->maximum();
}

// Turns the page at an edge when the wheel detector agrees; false when the
// edge flag was set instead (the caller scrolls or stops).
bool PageViewInput::wheelTurnAtEdge(QWheelEvent *event, bool forward)
{
    if (!wheelTurnAllowed()) {
        wheelEdge = true;
        return false;
    }
    if (view->wheelTurns(event, forward)) {
        view->turn(forward);
        view->stopScrolling(true);
        event->accept();
        wheelEdge = false;
    }
    return true;
}

void PageViewInput::wheelScrollByAngle(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const QScrollBar *bar = view->verticalBar();
    if (delta.x() != 0) {
        view->scrollWheel(true, delta.x());
        return;
    }
    if (view->showsStrip()) {
        view->scrollWheel(false, delta.y());
        return;
    }
    const bool noTurning = haveSettings() && Configuration::instance().getDoNotTurnPageOnScroll();
    if (delta.y() < 0 && bar->value() == bar->maximum() && !noTurning) {
        if (wheelTurnAtEdge(event, true))
            return;
    } else if (delta.y() > 0 && bar->value() == bar->minimum() && !noTurning) {
        if (wheelTurnAtEdge(event, false))
            return;
    }
    view->scrollWheel(false, delta.y());
}

void PageViewInput::wheelScrollByPixels(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta();
    view->stopScrolling(false);
    const QScrollBar *vertical = view->verticalBar();
    const QScrollBar *horizontal = view->horizontalBar();
    view->scrollTo(horizontal->value() - delta.x(), vertical->value() - delta.y());
    if (view->showsStrip())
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
    if (view->acceptsInput()) {
        switch (pinch->state()) {
        case Qt::GestureStarted:
            view->beginPinch();
            break;
        case Qt::GestureUpdated:
            view->pinchTo(pinch->totalScaleFactor());
            break;
        case Qt::GestureFinished:
        case Qt::GestureCanceled:
            view->endPinch();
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
    dragging = true;
    pressPosition = event->position();
    lastDragPosition = event->position();
    view->showDragging(true);
    event->accept();
}

void PageViewInput::move(QMouseEvent *event)
{
    if (!dragging)
        return;
    const QPointF position = event->position();
    const QScrollBar *vertical = view->verticalBar();
    const QScrollBar *horizontal = view->horizontalBar();
    view->scrollTo(int(lastDragPosition.x() - position.x()) + horizontal->sliderPosition(),
                   int(lastDragPosition.y() - position.y()) + vertical->sliderPosition());
    lastDragPosition = position;
}

void PageViewInput::release(QMouseEvent *event)
{
    if (event->button() == Qt::ForwardButton || event->button() == Qt::BackButton) {
        if (view->acceptsInput()) {
            view->turn((event->button() == Qt::ForwardButton) != view->readsRightToLeft());
            event->accept();
        }
        return;
    }
    const bool wasDragging = dragging;
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        view->showDragging(false);
        event->accept();
    }
    const int mode = haveSettings() ? Configuration::instance().getMouseMode() : 0;
    const QPointF moved = event->position() - pressPosition;
    const bool dragged = wasDragging && std::hypot(moved.x(), moved.y()) > dragTurnLimit;
    if (mode == 1 && !dragged) {
        if (event->button() == Qt::LeftButton) {
            view->turnTowards(true);
            event->accept();
        } else if (event->button() == Qt::RightButton) {
            view->turnTowards(false);
            event->accept();
        }
    } else if (mode == 2 && !dragged && event->button() == Qt::LeftButton) {
        view->turnTowards(event->position().x() < view->viewWidth() / 2);
    }
}
