#pragma once

#include <QElapsedTimer>
#include <QPointF>

class QGestureEvent;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

// The page view's wheel, drag and pinch input: turns wheel movement into
// scrolling, page turns at an edge and Ctrl+wheel zoom, a left drag into
// moving the page, a click (by the mouse mode) or the back and forward
// buttons into turns, and a pinch into a live zoom. It keeps the state
// these need between events and tells the view what to do; the view owns
// it and hands it its events. GUI thread only.
class PageViewInput
{
public:
    // What the input reads of the page view, and what it tells it to do:
    // turn, scroll to, zoom by.
    class View
    {
    public:
        virtual ~View() = default;

        // Input acts only with a comic loaded.
        virtual bool acceptsInput() const = 0;
        virtual bool showsStrip() const = 0;
        virtual bool readsRightToLeft() const = 0;
        virtual int viewWidth() const = 0;
        virtual QScrollBar *verticalBar() const = 0;
        virtual QScrollBar *horizontalBar() const = 0;
        // Whether the wheel, accumulated, now makes one turn that way.
        virtual bool wheelTurns(QWheelEvent *event, bool forward) = 0;

        // Next page (forward) or previous page.
        virtual void turn(bool forward) = 0;
        // The page to the left or to the right, whatever the reading order.
        virtual void turnTowards(bool left) = 0;

        // Smoothly, by a wheel's delta; a delta during a running scroll adds
        // what that scroll had still to go.
        virtual void scrollWheel(bool horizontal, int delta) = 0;
        virtual void stopScrolling(bool verticalOnly) = 0;
        // At once.
        virtual void scrollTo(int x, int y) = 0;

        // By zoom steps around the pointer; whether the zoom changed.
        virtual bool zoomBy(int steps) = 0;
        virtual void beginPinch() = 0;
        virtual void pinchTo(double scaleFactor) = 0;
        virtual void endPinch() = 0;

        virtual void showDragging(bool dragging) = 0;
    };

    explicit PageViewInput(View *view);

    void wheel(QWheelEvent *event);
    void press(QMouseEvent *event);
    // Moves the page while a left drag runs.
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    // The pinch of a gesture event; true when the event held one.
    bool gesture(QGestureEvent *event);

    bool isDragging() const { return m_dragging; }
    // Set when the wheel reached the page's top or bottom without turning;
    // the next accepted movement there turns the page.
    bool isWheelAtEdge() const { return m_wheelEdge; }

private:
    bool wheelTurnAllowed() const;
    bool wheelTurnAtEdge(QWheelEvent *event, bool forward);
    void wheelScrollByAngle(QWheelEvent *event);
    void wheelScrollByPixels(QWheelEvent *event);

    View *m_view = nullptr;
    bool m_dragging = false;
    QPointF m_pressPosition;
    QPointF m_lastDragPosition;
    bool m_wheelEdge = false;
    int m_wheelZoomAccumulator = 0;
    QElapsedTimer m_wheelZoomTimer;
};
