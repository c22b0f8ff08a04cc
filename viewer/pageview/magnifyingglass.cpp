/*
 * Turns wheel and pointer input into a new glass size, zoom or position and asks the page view for
 * a fresh sample. A wheel step ends in one of the size or zoom slots; size changes go through
 * setGlassSize, which stores the rectangle, reshapes the widget, signals and then redraws. The
 * stored width and height can differ from the widget's own size, since a circle takes a square of
 * the larger side. Sampling and painting use the widget's size, while the limits and sizeChanged
 * use the stored one.
 */
#include "pageview/magnifyingglass.h"

#include "pageview/viewer.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {

constexpr float defaultZoom = 0.5f;
constexpr float zoomStep = 0.025f;
constexpr int widthStep = 30;
constexpr int heightStep = 15;
constexpr int smallestWidth = 175;
constexpr int smallestHeight = 80;
constexpr int wheelUnit = 120;
constexpr qint64 wheelWindowMs = 400;

} // namespace

MagnifyingGlass::MagnifyingGlass(const QSize &size, float zoomLevel, bool isCircular, bool withRing, Viewer *parent)
    : MagnifyingGlass(size.width(), size.height(), zoomLevel, isCircular, withRing, parent)
{
}

MagnifyingGlass::MagnifyingGlass(int width, int height, float zoomLevel, bool isCircular, bool withRing, Viewer *parent)
    : QLabel(parent)
    , viewer(parent)
    , zoom(zoomLevel)
    , glassWidth(width)
    , glassHeight(height)
    , circular(isCircular)
    , ring(withRing)
{
    setAccessibleName(tr("Magnifying glass"));
    setScaledContents(true);
    // Without tracking, moves would arrive only while a button is held and the glass would not
    // follow a free pointer.
    setMouseTracking(true);
    // Nothing of the pointer shows over the glass: it is its centre.
    QBitmap empty(1, 1);
    empty.clear();
    setCursor(QCursor(empty, empty));
    applyShape();
}

// The resize has to come before the mask, which is cut from rect(). A stored 350 x 175 gives a 350
// x 350 circle. No signal is sent from here, so constructing the glass or switching its shape does
// not report a size change.
void MagnifyingGlass::applyShape()
{
    if (circular) {
        const int side = qMax(glassWidth, glassHeight);
        resize(side, side);
        setMask(QRegion(rect(), QRegion::Ellipse));
    } else {
        resize(glassWidth, glassHeight);
        clearMask();
    }
}

void MagnifyingGlass::setGlassSize(int width, int height)
{
    glassWidth = width;
    glassHeight = height;
    applyShape();
    emit sizeChanged(QSize(width, height));
    updateImage();
}

// The view may shift the sampled point, but the glass itself is centred on the pointer at x, y,
// given in the parent's coordinates.
void MagnifyingGlass::updateImage(int x, int y)
{
    if (!viewer)
        return;
    const QPoint centre = viewer->easedGlassCentre(QPoint(x, y), size(), circular);
    setPixmap(QPixmap::fromImage(viewer->magnifierImage(centre, size(), zoom)));
    move(int(float(x) - float(width()) * 0.5f), int(float(y) - float(height()) * 0.5f));
}

// Takes the pointer from the cursor, for changes that come without a position. A hidden glass is
// left alone, so its size and zoom can change without a sample being made.
void MagnifyingGlass::updateImage()
{
    if (!isVisible() || !parentWidget())
        return;
    const QPoint p = parentWidget()->mapFromGlobal(QCursor::pos());
    updateImage(p.x(), p.y());
}

void MagnifyingGlass::wheelEvent(QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPoint delta = event->angleDelta();
    int amount = delta.y();
    // Some platforms report an Alt wheel on the horizontal axis, so the axis that moved more
    // counts.
    if (modifiers == Qt::AltModifier && qAbs(delta.x()) > qAbs(delta.y()))
        amount = delta.x();
    const bool others = modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier);
    const bool both = (modifiers & Qt::ShiftModifier) && (modifiers & Qt::ControlModifier);
    // Alt works only alone, and Shift with Control has no meaning here. The event is still
    // accepted, as otherwise it would go on to the page view underneath.
    if ((modifiers != Qt::AltModifier && others) || both || amount == 0) {
        event->accept();
        return;
    }

    // A changed modifier or a pause of more than 400 ms drops the partial step, so leftovers of
    // one gesture do not count toward another.
    if (int(modifiers) != lastWheelModifiers || !wheelTimer.isValid() || wheelTimer.elapsed() > wheelWindowMs)
        wheelAccumulator = 0;
    lastWheelModifiers = int(modifiers);
    wheelTimer.restart();
    wheelAccumulator += amount;

    // Small deltas add up until they make a full step, and the remainder is kept: -250 grows twice
    // and leaves -10, while three deltas of 50 shrink once and leave 30. Negative amounts grow the
    // glass or zoom in.
    while (qAbs(wheelAccumulator) >= wheelUnit) {
        const bool grow = wheelAccumulator < 0;
        wheelAccumulator += grow ? wheelUnit : -wheelUnit;
        if (modifiers == Qt::NoModifier)
            grow ? sizeUp() : sizeDown();
        else if (modifiers == Qt::ShiftModifier)
            grow ? zoomIn() : zoomOut();
        else if (modifiers == Qt::ControlModifier)
            grow ? heightUp() : heightDown();
        else if (modifiers == Qt::AltModifier)
            grow ? widthUp() : widthDown();
    }
    event->accept();
}

// Zooming in lowers the value. The limit is tested before the step, so from 0.5 it takes about
// twelve steps to reach 0.2.
void MagnifyingGlass::zoomIn()
{
    if (zoom > 0.2f) {
        zoom -= zoomStep;
        emit zoomChanged(zoom);
        updateImage();
    }
}

void MagnifyingGlass::zoomOut()
{
    if (zoom < 0.9f) {
        zoom += zoomStep;
        emit zoomChanged(zoom);
        updateImage();
    }
}

// Each side stops growing by itself once it reaches 90 % of the parent. In a parent 1000 wide, a
// width of 890 still grows to 920 and then stays.
void MagnifyingGlass::sizeUp()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    const bool wider = float(glassWidth) < float(parent->width()) * 0.9f;
    const bool taller = float(glassHeight) < float(parent->height()) * 0.9f;
    if (wider || taller)
        setGlassSize(glassWidth + (wider ? widthStep : 0), glassHeight + (taller ? heightStep : 0));
}

// The limits are tested before the step, so a side can end below them: from 350 the width goes
// down to 200, then 170, and stops there, while the height may still shrink.
void MagnifyingGlass::sizeDown()
{
    const bool narrower = glassWidth > smallestWidth;
    const bool lower = glassHeight > smallestHeight;
    if (narrower || lower)
        setGlassSize(glassWidth - (narrower ? widthStep : 0), glassHeight - (lower ? heightStep : 0));
}

void MagnifyingGlass::heightUp()
{
    if (parentWidget() && float(glassHeight) < float(parentWidget()->height()) * 0.9f)
        setGlassSize(glassWidth, glassHeight + heightStep);
}

void MagnifyingGlass::heightDown()
{
    if (glassHeight > smallestHeight)
        setGlassSize(glassWidth, glassHeight - heightStep);
}

void MagnifyingGlass::widthUp()
{
    if (parentWidget() && float(glassWidth) < float(parentWidget()->width()) * 0.9f)
        setGlassSize(glassWidth + widthStep, glassHeight);
}

void MagnifyingGlass::widthDown()
{
    if (glassWidth > smallestWidth)
        setGlassSize(glassWidth - widthStep, glassHeight);
}

void MagnifyingGlass::setCircular(bool value)
{
    if (circular == value)
        return;
    circular = value;
    applyShape();
    updateImage();
}

void MagnifyingGlass::setRing(bool value)
{
    if (ring == value)
        return;
    ring = value;
    // The ring is drawn only on a circle, so a rectangle needs no repaint; the value is kept for
    // later.
    if (circular)
        update();
}

// The zoom is set first so that the one redraw, made by setGlassSize, already uses it. Shape and
// ring stay as they are.
void MagnifyingGlass::reset()
{
    zoom = defaultZoom;
    emit zoomChanged(zoom);
    setGlassSize(350, 175);
}

void MagnifyingGlass::mouseMoveEvent(QMouseEvent *event)
{
    // The event's position is relative to the glass, which moves along, so the cursor is read
    // again in the parent's coordinates.
    updateImage();
    event->accept();
}

void MagnifyingGlass::paintEvent(QPaintEvent *event)
{
    if (!circular) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    const QPixmap shown = pixmap();
    if (ring) {
        const QRectF outer = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
        // The ring grows with the glass but is at least 2 wide: a 350 glass gets 4.375, and below
        // 160 the minimum applies.
        const qreal thickness = qMax(qreal(width()) / 80.0, 2.0);
        const QRectF inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
        QPainterPath clip;
        // The image reaches half a pixel under the ring, so no gap shows along their smoothed
        // edges.
        clip.addEllipse(inner.adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.setClipPath(clip);
        if (!shown.isNull())
            painter.drawPixmap(bounds, shown, QRectF(shown.rect()));
        // The clip has to go before the ring is filled, or it would cut off nearly all of it.
        painter.setClipping(false);
        QPainterPath ringPath;
        // With the odd-even rule the inner ellipse becomes a hole, and only the band between the
        // two is filled.
        ringPath.setFillRule(Qt::OddEvenFill);
        ringPath.addEllipse(outer);
        ringPath.addEllipse(inner);
        painter.fillPath(ringPath, QColor(30, 30, 30));
    } else {
        QPainterPath clip;
        clip.addEllipse(bounds);
        painter.setClipPath(clip);
        if (!shown.isNull())
            painter.drawPixmap(bounds, shown, QRectF(shown.rect()));
    }
}
