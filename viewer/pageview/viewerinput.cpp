// The page view's input: what it does when its input helper (PageViewInput)
// says turn, scroll or zoom; the scroll slots of the main window's actions;
// the idle cursor; and the go-to flow and translator that slide in and out.

#include "pageview/viewer.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/pagemagnifier.h"
#include "pageview/pagefitting.h"
#include "render.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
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
constexpr int zoomIndicatorHideMs = 500;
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

// Wheel, drag and pinch: the input helper decides, the view acts.

void Viewer::wheelEvent(QWheelEvent *event)
{
    input.wheel(event);
}

bool Viewer::event(QEvent *event)
{
    if (event->type() != QEvent::Gesture)
        return QScrollArea::event(event);
    input.gesture(static_cast<QGestureEvent *>(event));
    event->accept();
    return true;
}

bool Viewer::acceptsInput() const
{
    return hasComic();
}

bool Viewer::showsStrip() const
{
    return continuous;
}

bool Viewer::readsRightToLeft() const
{
    return doubleMangaPage;
}

int Viewer::viewWidth() const
{
    return width();
}

QScrollBar *Viewer::verticalBar() const
{
    return verticalScrollBar();
}

QScrollBar *Viewer::horizontalBar() const
{
    return horizontalScrollBar();
}

bool Viewer::wheelTurns(QWheelEvent *event, bool forward)
{
    return wheelMovement(event) == (forward ? Forward : Backward);
}

void Viewer::turn(bool forward)
{
    if (forward)
        next();
    else
        prev();
}

void Viewer::turnTowards(bool toLeft)
{
    if (toLeft)
        left();
    else
        right();
}

void Viewer::scrollWheel(bool horizontal, int delta)
{
    if (horizontal)
        animateWheelScroll(horizontalScroller, horizontalScrollBar(), delta);
    else
        animateWheelScroll(verticalScroller, verticalScrollBar(), delta);
}

void Viewer::stopScrolling(bool verticalOnly)
{
    if (verticalOnly)
        verticalScroller->stop();
    else
        stopScrollAnimations();
}

void Viewer::scrollTo(int x, int y)
{
    verticalScrollBar()->setSliderPosition(y);
    horizontalScrollBar()->setSliderPosition(x);
}

bool Viewer::zoomBy(int steps)
{
    rememberZoomAnchor();
    if (!applyZoom(zoom + steps * Tessary::zoomStepPercent))
        return false;
    zoomIndicatorTimer->start(zoomIndicatorHideMs);
    return true;
}

void Viewer::beginPinch()
{
    zoomIndicatorTimer->stop();
    liveZoom.pinchStartPercent = zoom;
    rememberZoomAnchor();
}

void Viewer::pinchTo(double scaleFactor)
{
    applyZoom(std::clamp(int(std::lround(liveZoom.pinchStartPercent * scaleFactor)), Tessary::minimumZoomPercent,
                         Tessary::maximumZoomPercent));
}

void Viewer::endPinch()
{
    finishLiveZoom();
    hideZoomIndicator();
}

void Viewer::showDragging(bool dragging)
{
    setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// Mouse

void Viewer::mousePressEvent(QMouseEvent *event)
{
    input.press(event);
}

void Viewer::mouseMoveEvent(QMouseEvent *event)
{
    showCursor();
    hideCursorTimer->start(hideCursorMs);
    const QPointF position = event->position();
    magnifier->follow(int(position.x()), int(position.y()));
    if (!hasComic())
        return;

    const bool hoverOff = settings() && Configuration::instance().getDisableMouseOverGoToFlow();
    if (goToFlowAnimation->state() != QAbstractAnimation::Running && !hoverOff) {
        if (goToFlow->isVisible()) {
            const QPoint inFlow = goToFlow->mapFromParent(position.toPoint());
            if (inFlow.x() < 0 || inFlow.y() < 0 || inFlow.x() > goToFlow->width())
                animateHideGoToFlow();
        } else if (!magnifier->isShown()) {
            const int margin = (width() - goToFlow->width()) / 2;
            if (position.y() > height() - hoverBand && position.x() > margin && position.x() < width() - margin) {
                animateShowGoToFlow();
                hideCursorTimer->stop();
            }
        }
    }

    input.move(event);
}

void Viewer::mouseReleaseEvent(QMouseEvent *event)
{
    input.release(event);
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
    showDragging(input.isDragging());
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
