// Mouse, keyboard and wheel input of TessaryFlow3D, and the hit test that
// tells a click beside the centre slide from one on it.
#include "gui/flow/flowrhi.h"
#include "gui/flow/tessaryflow3d.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// Turns mouse, key and wheel input into slide moves or the selected signal. A click is cast as a
// ray into the centre slide's own coordinates, where the slide spans -0.5 to 0.5, so comparing the
// hit's x with those edges tells beside from on. Clicks and arrow keys swap direction when
// rightToLeft is set. The hit test returns a zero vector when there is no render target, which
// would read as the middle of the slide, so both mouse handlers check for the target first.
QVector3D TessaryFlow3D::getPlaneIntersection(int x, int y, const Tessary3DImageRHI &plane) const
{
    if (!swapChain || !swapChain->currentFrameRenderTarget())
        return QVector3D();
    const QSize pixelSize = swapChain->currentFrameRenderTarget()->pixelSize();
    const float w = float(pixelSize.width());
    const float h = float(pixelSize.height());
    if (w <= 0 || h <= 0)
        return QVector3D();

    // The hit test uses the preset's zoom as its field of view; the frame is
    // drawn with 20 degrees.
    QMatrix4x4 projection;
    projection.perspective(config.zoom, w / h, 1, 200);
    QMatrix4x4 modelView = viewMatrix();
    modelView.translate(plane.x, plane.y, plane.z);
    modelView.rotate(plane.rotation, 0, 1, 0);
    modelView.scale(plane.width, plane.height, 1);

    // Event positions are in logical pixels but the viewport is in device pixels: x = 400 at a
    // ratio of 1.5 becomes 600.
    const qreal dpr = devicePixelRatio();
    const QRect viewport(0, 0, int(w), int(h));
    const QVector3D window(float(x * dpr), float(y * dpr), 0);
    const QVector3D nearPoint = window.unproject(modelView, projection, viewport);
    const QVector3D farPoint = QVector3D(window.x(), window.y(), 1).unproject(modelView, projection, viewport);
    const float dz = farPoint.z() - nearPoint.z();
    // A ray parallel to the slide never crosses its plane, and the division below would be by
    // zero.
    if (dz == 0)
        return nearPoint;
    // Finds where the ray meets z = 0, the slide's plane. With near z 3 and far z -1, dz is -4 and
    // t is 0.75, and 3 + 0.75 * -4 = 0.
    const float t = -nearPoint.z() / dz;
    return nearPoint + t * (farPoint - nearPoint);
}

void TessaryFlow3D::mousePressEvent(QMouseEvent *event)
{
    if (QGuiApplication::focusWindow() != this)
        requestActivate();
    if (!swapChain || !swapChain->currentFrameRenderTarget()) {
        event->ignore();
        return;
    }
    // The index check also guards slides.at() below.
    if (event->button() != Qt::LeftButton || centerIndexValue < 0 || centerIndexValue >= slides.size()) {
        QWindow::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->position();
    const QVector3D hit = getPlaneIntersection(int(pos.x()), int(pos.y()), slides.at(centerIndexValue));
    // A press within the slide's edges does nothing here; it is left to the double-click.
    if (hit.x() > 0.5f) {
        if (rightToLeft)
            showPrevious();
        else
            showNext();
    } else if (hit.x() < -0.5f) {
        if (rightToLeft)
            showNext();
        else
            showPrevious();
    }
}

void TessaryFlow3D::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!swapChain || !swapChain->currentFrameRenderTarget()) {
        event->ignore();
        return;
    }
    if (centerIndexValue < 0 || centerIndexValue >= slides.size())
        return;
    const QPointF pos = event->position();
    const QVector3D hit = getPlaneIntersection(int(pos.x()), int(pos.y()), slides.at(centerIndexValue));
    if (hit.x() > -0.5f && hit.x() < 0.5f) {
        emit selected(uint(centerIndexValue));
        event->accept();
    }
}

void TessaryFlow3D::moveBackward(bool tenSlides)
{
    // Clamped at the first slide: from index 4, a jump of ten lands on 0, not -6.
    if (tenSlides)
        showSlide(qMax(centerIndexValue - 10, 0));
    else
        showPrevious();
}

void TessaryFlow3D::moveForward(bool tenSlides)
{
    if (tenSlides)
        showSlide(qMin(centerIndexValue + 10, slideCount - 1));
    else
        showNext();
}

void TessaryFlow3D::keyPressEvent(QKeyEvent *event)
{
    // Control must be the only modifier; with Ctrl+Shift an arrow moves one slide.
    const bool tenSlides = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        if (rightToLeft)
            moveForward(tenSlides);
        else
            moveBackward(tenSlides);
        event->accept();
        return;
    case Qt::Key_Right:
        if (rightToLeft)
            moveBackward(tenSlides);
        else
            moveForward(tenSlides);
        event->accept();
        return;
    // Up moves nothing but counts as handled.
    case Qt::Key_Up:
        event->accept();
        return;
    default:
        event->ignore();
        return;
    }
}

void TessaryFlow3D::wheelEvent(QWheelEvent *event)
{
    // Directions are used as wheelMovement() gives them, without the rightToLeft swap of the arrow
    // keys.
    switch (wheelMovement(event)) {
    case ScrollManagement::Forward:
        showNext();
        break;
    case ScrollManagement::Backward:
        showPrevious();
        break;
    case ScrollManagement::None:
        break;
    }
}
