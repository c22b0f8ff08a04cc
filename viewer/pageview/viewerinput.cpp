// The page view's input: the wheel (scrolling, turning the page at an edge,
// Ctrl+wheel zoom), trackpad pixel deltas, pinch zoom, dragging the page, the
// mouse modes and the back and forward buttons, the scroll slots of the main
// window's actions, the idle cursor, and the go-to flow and translator that
// slide in and out.

#include "pageview/viewer.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/magnifyingglass.h"
#include "pageview/pagefitting.h"
#include "render.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPinchGesture>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using Tessary::Configuration;

namespace {

constexpr int scrollAnimationMs = 250;
constexpr int hideCursorMs = 2500;
constexpr int slideAnimationMs = 150;
constexpr int wheelZoomUnit = 120;
constexpr qint64 wheelZoomWindowMs = 400;
constexpr int zoomIndicatorHideMs = 500;
constexpr int dragTurnLimit = 25;
constexpr int hoverBand = 15;
constexpr int neverPlaced = -10000;

} // namespace

void Viewer::createInput()
{
    grabGesture(Qt::PinchGesture);
    // Pinches arrive as touches on the viewport, from which the gesture is
    // recognised for the view.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);

    goToFlow = new GoToFlowWidget(this, FlowType(settings() ? Configuration::instance().getSoftwareFlowType() : 0));
    goToFlow->setFocusPolicy(Qt::WheelFocus);
    goToFlow->hide();
    goToFlowAnimation = new QPropertyAnimation(goToFlow, "pos", this);
    goToFlowAnimation->setDuration(slideAnimationMs);

    hideCursorTimer = new QTimer(this);
    hideCursorTimer->setSingleShot(true);

    verticalScroller = new QPropertyAnimation(verticalScrollBar(), "sliderPosition", this);
    horizontalScroller = new QPropertyAnimation(horizontalScrollBar(), "sliderPosition", this);
    scrollGroup = new QParallelAnimationGroup(this);
    // The group owns the two while it runs them; they are given back when it
    // goes, so they stay the view's children.
    scrollGroup->addAnimation(verticalScroller);
    scrollGroup->addAnimation(horizontalScroller);
    connect(verticalScroller, &QVariantAnimation::valueChanged, this, &Viewer::backgroundChanges);
    connect(horizontalScroller, &QVariantAnimation::valueChanged, this, &Viewer::backgroundChanges);
}

void Viewer::connectInput()
{
    connect(goToFlow, &GoToFlowWidget::goToPage, this, &Viewer::goTo);
    connect(render, qOverload<unsigned int>(&Render::numPages), goToFlow, &GoToFlowWidget::setNumSlides);
    connect(render, qOverload<int, const QByteArray &>(&Render::imageLoaded), goToFlow,
            &GoToFlowWidget::setImageReady);
    connect(hideCursorTimer, &QTimer::timeout, this, &Viewer::hideCursor);
    hideCursorTimer->start(hideCursorMs);
}

int Viewer::scrollAnimationDuration() const
{
    const bool disabled = settings() && settings()->value(QStringLiteral("DISABLE_SCROLL_ANIMATION"), false).toBool();
    return disabled ? 0 : scrollAnimationMs;
}

// Animated scrolling

void Viewer::animateScrollTo(int x, int y)
{
    if (scrollGroup->state() == QAbstractAnimation::Running)
        return;
    const int duration = scrollAnimationDuration();
    horizontalScroller->setDuration(duration);
    horizontalScroller->setStartValue(horizontalScrollBar()->sliderPosition());
    horizontalScroller->setEndValue(x);
    verticalScroller->setDuration(duration);
    verticalScroller->setStartValue(verticalScrollBar()->sliderPosition());
    verticalScroller->setEndValue(y);
    scrollGroup->start();
    emit backgroundChanges();
}

void Viewer::animateWheelScroll(QPropertyAnimation *animation, QScrollBar *bar, int delta)
{
    int interrupted = 0;
    if (animation->state() == QAbstractAnimation::Running) {
        interrupted = animation->startValue().toInt() - animation->endValue().toInt();
        animation->stop();
    }
    animation->setDuration(scrollAnimationDuration());
    animation->setStartValue(bar->sliderPosition());
    animation->setEndValue(bar->sliderPosition() - delta - interrupted);
    animation->start();
}

void Viewer::stopScrollAnimations()
{
    scrollGroup->stop();
    verticalScroller->stop();
    horizontalScroller->stop();
}

bool Viewer::isAtEdge(ScrollEdge edge) const
{
    switch (edge) {
    case ScrollEdge::Top:
        return verticalScrollBar()->value() == verticalScrollBar()->minimum();
    case ScrollEdge::Bottom:
        return verticalScrollBar()->value() == verticalScrollBar()->maximum();
    case ScrollEdge::Left:
        return horizontalScrollBar()->value() == horizontalScrollBar()->minimum();
    case ScrollEdge::Right:
        return horizontalScrollBar()->value() == horizontalScrollBar()->maximum();
    }
    return false;
}

void Viewer::scrollOrTurn(ScrollEdge primary, ScrollEdge secondary, bool forward)
{
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    const int verticalStep = int(height() * 0.8);
    const int horizontalStep = int(width() * 0.8);
    int x = horizontal->value();
    int y = vertical->value();

    if (!isAtEdge(primary)) {
        switch (primary) {
        case ScrollEdge::Top:
            y -= verticalStep;
            break;
        case ScrollEdge::Bottom:
            y += verticalStep;
            break;
        case ScrollEdge::Left:
            x -= horizontalStep;
            break;
        case ScrollEdge::Right:
            x += horizontalStep;
            break;
        }
        animateScrollTo(x, y);
        return;
    }

    if (isAtEdge(secondary)) {
        const int before = currentPageForFeatures();
        if (forward)
            next();
        else
            prev();
        if (currentPageForFeatures() == before)
            return;
        const bool toLeft = primary == ScrollEdge::Left || secondary == ScrollEdge::Left;
        horizontal->setValue(toLeft ? horizontal->maximum() : horizontal->minimum());
        pendingHorizontalEdge = toLeft ? 1 : -1;
        emit backgroundChanges();
        return;
    }

    switch (primary) {
    case ScrollEdge::Top:
        y = vertical->maximum();
        break;
    case ScrollEdge::Bottom:
        y = vertical->minimum();
        break;
    case ScrollEdge::Left:
        x = horizontal->maximum();
        break;
    case ScrollEdge::Right:
        x = horizontal->minimum();
        break;
    }
    switch (secondary) {
    case ScrollEdge::Top:
        y = std::clamp(y - verticalStep, vertical->minimum(), vertical->maximum());
        break;
    case ScrollEdge::Bottom:
        y = std::clamp(y + verticalStep, vertical->minimum(), vertical->maximum());
        break;
    case ScrollEdge::Left:
        x = std::clamp(x - horizontalStep, horizontal->minimum(), horizontal->maximum());
        break;
    case ScrollEdge::Right:
        x = std::clamp(x + horizontalStep, horizontal->minimum(), horizontal->maximum());
        break;
    }
    animateScrollTo(x, y);
}

void Viewer::scrollForwardHorizontalFirst()
{
    scrollOrTurn(doubleMangaPage ? ScrollEdge::Left : ScrollEdge::Right, ScrollEdge::Bottom, true);
}

void Viewer::scrollBackwardHorizontalFirst()
{
    scrollOrTurn(doubleMangaPage ? ScrollEdge::Right : ScrollEdge::Left, ScrollEdge::Top, false);
}

void Viewer::scrollForwardVerticalFirst()
{
    scrollOrTurn(ScrollEdge::Bottom, doubleMangaPage ? ScrollEdge::Left : ScrollEdge::Right, true);
}

void Viewer::scrollBackwardVerticalFirst()
{
    scrollOrTurn(ScrollEdge::Top, doubleMangaPage ? ScrollEdge::Right : ScrollEdge::Left, false);
}

// Straight scrolling

void Viewer::scrollForward()
{
    verticalScrollTarget = verticalScrollBar()->value() + int(height() * 0.8);
    scrollDown();
}

void Viewer::scrollBackward()
{
    verticalScrollTarget = verticalScrollBar()->value() - int(height() * 0.8);
    scrollUp();
}

void Viewer::scrollDown()
{
    scrollVerticallyOrTurn(true);
}

void Viewer::scrollUp()
{
    scrollVerticallyOrTurn(false);
}

void Viewer::scrollVerticallyOrTurn(bool forward)
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->value() == (forward ? bar->maximum() : bar->minimum())) {
        if (continuous && forward) {
            shouldOpenNext = true;
            emit openNextComic();
        } else if (continuous) {
            shouldOpenPrevious = true;
            emit openPreviousComic();
        } else if (forward) {
            next();
        } else {
            prev();
        }
        return;
    }
    verticalScroller->stop();
    verticalScroller->setDuration(scrollAnimationDuration());
    verticalScroller->setStartValue(bar->sliderPosition());
    verticalScroller->setEndValue(verticalScrollTarget);
    verticalScroller->start();
    emit backgroundChanges();
}

void Viewer::scrollByKey(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    QAbstractScrollArea::keyPressEvent(&event);
    emit backgroundChanges();
}

// Wheel

void Viewer::wheelEvent(QWheelEvent *event)
{
    if (!hasComic())
        return;
    if (event->modifiers() == Qt::ControlModifier && event->angleDelta().y() != 0) {
        stopScrollAnimations();
        wheelEdge = false;
        if (!wheelZoomTimer.isValid() || wheelZoomTimer.elapsed() > wheelZoomWindowMs)
            wheelZoomAccumulator = 0;
        wheelZoomTimer.restart();
        wheelZoomAccumulator += event->angleDelta().y();
        const int steps = wheelZoomAccumulator / wheelZoomUnit;
        wheelZoomAccumulator %= wheelZoomUnit;
        if (steps != 0) {
            rememberZoomAnchor();
            if (applyZoom(zoom + steps * Tessary::zoomStepPercent))
                zoomIndicatorTimer->start(zoomIndicatorHideMs);
        }
        event->accept();
        return;
    }
    wheelZoomAccumulator = 0;
    if (event->pixelDelta().isNull())
        wheelScrollByAngle(event);
    else
        wheelScrollByPixels(event);
}

bool Viewer::wheelTurnAllowed() const
{
    const QScrollBar *bar = verticalScrollBar();
    const bool singleStep = settings() && Configuration::instance().getUseSingleScrollStepToTurnPage();
    return wheelEdge || singleStep || bar->minimum() == bar->maximum();
}

// Turns the page at an edge when the wheel detector agrees; false when the
// edge flag was set instead (the caller scrolls or stops).
bool Viewer::wheelTurnAtEdge(QWheelEvent *event, bool forward)
{
    if (!wheelTurnAllowed()) {
        wheelEdge = true;
        return false;
    }
    const Movement movement = wheelMovement(event);
    if (movement == (forward ? Forward : Backward)) {
        forward ? next() : prev();
        verticalScroller->stop();
        event->accept();
        wheelEdge = false;
    }
    return true;
}

void Viewer::wheelScrollByAngle(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    QScrollBar *bar = verticalScrollBar();
    if (delta.x() != 0) {
        animateWheelScroll(horizontalScroller, horizontalScrollBar(), delta.x());
        return;
    }
    if (continuous) {
        animateWheelScroll(verticalScroller, bar, delta.y());
        return;
    }
    const bool noTurning = settings() && Configuration::instance().getDoNotTurnPageOnScroll();
    if (delta.y() < 0 && bar->value() == bar->maximum() && !noTurning) {
        if (wheelTurnAtEdge(event, true))
            return;
    } else if (delta.y() > 0 && bar->value() == bar->minimum() && !noTurning) {
        if (wheelTurnAtEdge(event, false))
            return;
    }
    animateWheelScroll(verticalScroller, bar, delta.y());
}

void Viewer::wheelScrollByPixels(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta();
    stopScrollAnimations();
    QScrollBar *bar = verticalScrollBar();
    if (delta.x() != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    if (delta.y() != 0)
        bar->setValue(bar->value() - delta.y());
    if (continuous)
        return;
    const bool noTurning = settings() && Configuration::instance().getDoNotTurnPageOnScroll();
    if (delta.y() < 0) {
        if (bar->value() != bar->maximum() || noTurning)
            return;
        wheelTurnAtEdge(event, true);
    } else if (delta.y() > 0) {
        if (bar->value() != bar->minimum() || noTurning)
            return;
        wheelTurnAtEdge(event, false);
    }
}

// Pinch

bool Viewer::event(QEvent *event)
{
    if (event->type() != QEvent::Gesture)
        return QScrollArea::event(event);
    auto *gestureEvent = static_cast<QGestureEvent *>(event);
    if (auto *pinch = static_cast<QPinchGesture *>(gestureEvent->gesture(Qt::PinchGesture))) {
        if (hasComic()) {
            switch (pinch->state()) {
            case Qt::GestureStarted:
                zoomIndicatorTimer->stop();
                pinchStartZoom = zoom;
                rememberZoomAnchor();
                break;
            case Qt::GestureUpdated:
                applyZoom(std::clamp(int(std::lround(pinchStartZoom * pinch->totalScaleFactor())),
                                     Tessary::minimumZoomPercent, Tessary::maximumZoomPercent));
                break;
            case Qt::GestureFinished:
            case Qt::GestureCanceled:
                finishLiveZoom();
                hideZoomIndicator();
                break;
            default:
                break;
            }
        }
        gestureEvent->accept(pinch);
    }
    event->accept();
    return true;
}

// Mouse

void Viewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging = true;
    pressPosition = event->position();
    lastDragPosition = event->position();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void Viewer::mouseMoveEvent(QMouseEvent *event)
{
    showCursor();
    hideCursorTimer->start(hideCursorMs);
    const QPointF position = event->position();
    if (magnifyingGlassShown)
        mglass->updateImage(int(position.x()), int(position.y()));
    if (!hasComic())
        return;

    const bool hoverOff = settings() && Configuration::instance().getDisableMouseOverGoToFlow();
    if (goToFlowAnimation->state() != QAbstractAnimation::Running && !hoverOff) {
        if (goToFlow->isVisible()) {
            const QPoint inFlow = goToFlow->mapFromParent(position.toPoint());
            if (inFlow.x() < 0 || inFlow.y() < 0 || inFlow.x() > goToFlow->width())
                animateHideGoToFlow();
        } else if (!magnifyingGlassShown) {
            const int margin = (width() - goToFlow->width()) / 2;
            if (position.y() > height() - hoverBand && position.x() > margin && position.x() < width() - margin) {
                animateShowGoToFlow();
                hideCursorTimer->stop();
            }
        }
    }

    if (dragging) {
        QScrollBar *vertical = verticalScrollBar();
        QScrollBar *horizontal = horizontalScrollBar();
        vertical->setSliderPosition(int(lastDragPosition.y() - position.y()) + vertical->sliderPosition());
        horizontal->setSliderPosition(int(lastDragPosition.x() - position.x()) + horizontal->sliderPosition());
        lastDragPosition = position;
    }
}

void Viewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::ForwardButton || event->button() == Qt::BackButton) {
        if (hasComic()) {
            const bool forward = (event->button() == Qt::ForwardButton) != doubleMangaPage;
            forward ? next() : prev();
            event->accept();
        }
        return;
    }
    const bool wasDragging = dragging;
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        setCursor(Qt::OpenHandCursor);
        event->accept();
    }
    const int mode = settings() ? Configuration::instance().getMouseMode() : 0;
    const QPointF moved = event->position() - pressPosition;
    const bool dragged = wasDragging && std::hypot(moved.x(), moved.y()) > dragTurnLimit;
    if (mode == 1 && !dragged) {
        if (event->button() == Qt::LeftButton) {
            left();
            event->accept();
        } else if (event->button() == Qt::RightButton) {
            right();
            event->accept();
        }
    } else if (mode == 2 && !dragged && event->button() == Qt::LeftButton) {
        if (event->position().x() < width() / 2)
            left();
        else
            right();
    }
}

bool Viewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == continuousWidget && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        const QPointF global(std::round(move->globalPosition().x()), std::round(move->globalPosition().y()));
        QMouseEvent mapped(QEvent::MouseMove, mapFromGlobal(global), global, move->button(), move->buttons(),
                           move->modifiers(), QPointingDevice::primaryPointingDevice());
        mouseMoveEvent(&mapped);
        event->accept();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

// Cursor

void Viewer::hideCursor()
{
    setCursor(Qt::BlankCursor);
}

void Viewer::showCursor()
{
    setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// Go-to flow

QPoint Viewer::goToFlowPosition() const
{
    return QPoint((width() - goToFlow->width()) / 2, height() - goToFlow->height());
}

void Viewer::goToFlowSwitch()
{
    if (goToFlow->isVisible())
        animateHideGoToFlow();
    else if (hasComic())
        animateShowGoToFlow();
}

void Viewer::showGoToFlow()
{
    if (hasComic())
        animateShowGoToFlow();
}

bool Viewer::goToFlowIsVisible() const
{
    return goToFlow->isVisible();
}

void Viewer::setGoToFlowOnCurrentPage()
{
    const int page = currentPageForFeatures();
    goToFlow->setPageNumber(page);
    goToFlow->centerSlide(page);
}

void Viewer::animateShowGoToFlow()
{
    if (goToFlow->isVisible())
        return;
    const QPoint end = goToFlowPosition();
    if (!goToFlow->usesSoftwareFlow()) {
        goToFlowAnimation->stop();
        goToFlow->move(end);
        setGoToFlowOnCurrentPage();
        goToFlow->show();
        goToFlow->raise();
        goToFlow->setFocus(Qt::OtherFocusReason);
        moveCursoToGoToFlow();
        return;
    }
    if (goToFlowAnimation->state() == QAbstractAnimation::Running)
        return;
    disconnect(goToFlowHideConnection);
    goToFlowCursorConnection =
            connect(goToFlowAnimation, &QAbstractAnimation::finished, this, &Viewer::moveCursoToGoToFlow);
    goToFlowAnimation->setStartValue(QPoint(end.x(), height() - 10));
    goToFlowAnimation->setEndValue(end);
    goToFlowAnimation->start();
    goToFlow->show();
    goToFlow->raise();
    setGoToFlowOnCurrentPage();
    goToFlow->setFocus(Qt::OtherFocusReason);
}

void Viewer::animateHideGoToFlow()
{
    if (!goToFlow->isVisible())
        return;
    if (!goToFlow->usesSoftwareFlow()) {
        goToFlowAnimation->stop();
        goToFlow->hide();
        setGoToFlowOnCurrentPage();
        viewport()->update();
    } else {
        if (goToFlowAnimation->state() == QAbstractAnimation::Running)
            return;
        goToFlowHideConnection = connect(goToFlowAnimation, &QAbstractAnimation::finished, goToFlow, &QWidget::hide);
        disconnect(goToFlowCursorConnection);
        const QPoint start = goToFlowPosition();
        goToFlowAnimation->setStartValue(start);
        goToFlowAnimation->setEndValue(QPoint(start.x(), height()));
        goToFlowAnimation->start();
        setGoToFlowOnCurrentPage();
    }
    setFocus(Qt::OtherFocusReason);
}

void Viewer::moveCursoToGoToFlow()
{
    if (settings() && Configuration::instance().getDisableMouseOverGoToFlow())
        return;
    const QPoint flowPos = goToFlow->pos();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    int x = cursor.x() > flowPos.x() ? cursor.x() : flowPos.x() + 10;
    if (x >= flowPos.x() + goToFlow->width())
        x = flowPos.x() + goToFlow->width() - 10;
    const int y = cursor.y() > flowPos.y() ? cursor.y() : flowPos.y() + 10;
    QCursor::setPos(mapToGlobal(QPoint(x, y)));
    hideCursorTimer->stop();
    showCursor();
}

// Translator

void Viewer::setTranslatorPanel(QWidget *panel)
{
    delete translatorAnimation;
    translatorAnimation = nullptr;
    translator = panel;
    translatorXPos = neverPlaced;
    if (!panel)
        return;
    panel->setParent(this);
    panel->hide();
    panel->move(-panel->width(), 10);
    translatorAnimation = new QPropertyAnimation(panel, "pos", this);
    translatorAnimation->setDuration(slideAnimationMs);
}

void Viewer::translatorSwitch()
{
    if (translatorIsVisible())
        animateHideTranslator();
    else
        animateShowTranslator();
}

bool Viewer::translatorIsVisible() const
{
    return translator && translator->isVisible();
}

void Viewer::animateShowTranslator()
{
    if (!translator || translator->isVisible() || translatorAnimation->state() == QAbstractAnimation::Running)
        return;
    disconnect(translatorHideConnection);
    if (translatorXPos == neverPlaced)
        translatorXPos = (width() - translator->width()) / 2;
    const int endX = qMax(0, qMin(translatorXPos, width() - translator->width()));
    const int y = translator->y();
    const QPoint start = translator->x() < 0 ? QPoint(-translator->width(), y)
                                             : QPoint(translator->width() + width(), y);
    translatorAnimation->setStartValue(start);
    translatorAnimation->setEndValue(QPoint(endX, y));
    translatorAnimation->start();
    translator->show();
    translator->raise();
    translator->setFocus(Qt::OtherFocusReason);
}

void Viewer::animateHideTranslator()
{
    if (!translatorIsVisible() || translatorAnimation->state() == QAbstractAnimation::Running)
        return;
    translatorHideConnection = connect(translatorAnimation, &QAbstractAnimation::finished, translator, &QWidget::hide);
    translatorXPos = translator->x();
    const int y = translator->y();
    const QPoint end = width() / 2 < translator->x() + translator->width() / 2
            ? QPoint(translator->width() + width(), y)
            : QPoint(-translator->width(), y);
    translatorAnimation->setStartValue(translator->pos());
    translatorAnimation->setEndValue(end);
    translatorAnimation->start();
    setFocus(Qt::OtherFocusReason);
}
