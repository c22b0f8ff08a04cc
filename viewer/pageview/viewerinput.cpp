// The page view's input: what it does when its input helper (PageViewInput)
// says turn, scroll or zoom; the scroll slots of the main window's actions;
// the idle cursor; and the go-to flow and translator that slide in and out.

#include "pageview/viewer.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/pagefitting.h"
#include "pageview/pagemagnifier.h"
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

// Passes wheel, gesture and mouse events to m_input and carries out what is asked of the view in
// return. Scrolling runs on two animations of the scroll bars, started either together through
// m_scrollGroup or singly, so each way of scrolling has to deal with one still running. The go-to
// flow and the translator slide by animating their position, and a connection to the animation's
// end, swapped between showing and hiding, decides what happens then. createInput has to come
// before connectInput, which uses the objects it makes.
constexpr int scrollAnimationMs = 250;
constexpr int hideCursorMs = 2500;
constexpr int slideAnimationMs = 150;
constexpr int zoomIndicatorHideMs = 500;
// Height in pixels of the strip along the view's bottom edge where the pointer brings up the go-to
// flow.
constexpr int hoverBand = 15;
// Marks m_translatorXPos as not set yet; 0 or a small negative number could be a real position.
constexpr int neverPlaced = -10000;

} // namespace

void Viewer::createInput()
{
    grabGesture(Qt::PinchGesture);
    // Pinches arrive as touches on the viewport, from which the gesture is
    // recognised for the view.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);

    // settings() may be null, and the flow type is then 0.
    m_goToFlow = new GoToFlowWidget(this, FlowType(settings() ? Configuration::instance().getSoftwareFlowType() : 0));
    m_goToFlow->setFocusPolicy(Qt::WheelFocus);
    m_goToFlow->hide();
    m_goToFlowAnimation = new QPropertyAnimation(m_goToFlow, "pos", this);
    m_goToFlowAnimation->setDuration(slideAnimationMs);

    m_hideCursorTimer = new QTimer(this);
    m_hideCursorTimer->setSingleShot(true);

    // The slider position is animated because the bar keeps it within its range, so an end value
    // beyond the range stops at the edge.
    m_verticalScroller = new QPropertyAnimation(verticalScrollBar(), "sliderPosition", this);
    m_horizontalScroller = new QPropertyAnimation(horizontalScrollBar(), "sliderPosition", this);
    m_scrollGroup = new QParallelAnimationGroup(this);
    // The group owns the two while it runs them; they are given back when it
    // goes, so they stay the view's children.
    m_scrollGroup->addAnimation(m_verticalScroller);
    m_scrollGroup->addAnimation(m_horizontalScroller);
    // Passed on at every step of the animation, not just at its end.
    connect(m_verticalScroller, &QVariantAnimation::valueChanged, this, &Viewer::backgroundChanges);
    connect(m_horizontalScroller, &QVariantAnimation::valueChanged, this, &Viewer::backgroundChanges);
}

void Viewer::connectInput()
{
    connect(m_goToFlow, &GoToFlowWidget::goToPage, this, &Viewer::goTo);
    connect(m_render, qOverload<unsigned int>(&Render::numPages), m_goToFlow, &GoToFlowWidget::setNumSlides);
    connect(m_render, qOverload<int, const QByteArray &>(&Render::imageLoaded), m_goToFlow,
            &GoToFlowWidget::setImageReady);
    connect(m_hideCursorTimer, &QTimer::timeout, this, &Viewer::hideCursor);
    // Started here too, so the cursor disappears even if the mouse is never moved.
    m_hideCursorTimer->start(hideCursorMs);
}

// The setting is read at each call, so a change counts from the next scroll. With a duration of 0
// the animations go straight to their end value, and callers need no separate path.
int Viewer::scrollAnimationDuration() const
{
    const bool disabled = settings() && settings()->value(QStringLiteral("DISABLE_SCROLL_ANIMATION"), false).toBool();
    return disabled ? 0 : scrollAnimationMs;
}

// Animated scrolling

void Viewer::animateScrollTo(int x, int y)
{
    // A request during a running scroll is dropped, not queued, so repeated key presses do not
    // pile up steps.
    if (m_scrollGroup->state() == QAbstractAnimation::Running)
        return;
    const int duration = scrollAnimationDuration();
    m_horizontalScroller->setDuration(duration);
    m_horizontalScroller->setStartValue(horizontalScrollBar()->sliderPosition());
    m_horizontalScroller->setEndValue(x);
    m_verticalScroller->setDuration(duration);
    m_verticalScroller->setStartValue(verticalScrollBar()->sliderPosition());
    m_verticalScroller->setEndValue(y);
    m_scrollGroup->start();
    emit backgroundChanges();
}

// A wheel step that comes during a running scroll adds that scroll's whole distance, not just what
// is left of it, so quick turning speeds up. Example: a run from 100 to 220 is interrupted at 160
// by a delta of -120; interrupted is -120 and the new end is 160 + 120 + 120 = 400. A positive
// delta moves towards the bar's minimum.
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

// The scrollers are stopped one by one as well, because animateWheelScroll and
// scrollVerticallyOrTurn start them without the group.
void Viewer::stopScrollAnimations()
{
    m_scrollGroup->stop();
    m_verticalScroller->stop();
    m_horizontalScroller->stop();
}

// A bar with nothing to scroll has equal minimum and maximum, so both of its edges count as
// reached. That is how a page that fits the view passes straight on to turning in scrollOrTurn.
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

// Reads a page like lines of text. Away from the primary edge it moves a step towards it; at that
// edge it goes back to the line's other end and a step towards the secondary edge; at both edges
// it turns the page. A step is 0.8 of the view, so a fifth of what was visible stays in sight: 800
// pixels in a view 1000 high.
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
        // No page was turned, for instance at the end of the comic, so the scroll position is left
        // alone.
        if (currentPageForFeatures() == before)
            return;
        // Moving left, the new page is entered at its right end, otherwise at its left end. Going
        // back in left-to-right reading moves left too, so the previous page opens where its
        // reading ended.
        const bool toLeft = primary == ScrollEdge::Left || secondary == ScrollEdge::Left;
        horizontal->setValue(toLeft ? horizontal->maximum() : horizontal->minimum());
        // 1 stands for the right end and -1 for the left, matching the value just set.
        m_pendingHorizontalEdge = toLeft ? 1 : -1;
        emit backgroundChanges();
        return;
    }

    // First the way back to the start of the line, on the primary axis only.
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
    // Then the step to the next line, cut off at the bar's range: from 500 with a step of 800 and
    // a maximum of 900, y becomes 900.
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

// In manga order a line runs from right to left, so forward heads for the left edge. Of these four
// slots, the backward ones swap both edges of their forward partners.
void Viewer::scrollForwardHorizontalFirst()
{
    scrollOrTurn(m_doubleMangaPage ? ScrollEdge::Left : ScrollEdge::Right, ScrollEdge::Bottom, true);
}

void Viewer::scrollBackwardHorizontalFirst()
{
    scrollOrTurn(m_doubleMangaPage ? ScrollEdge::Right : ScrollEdge::Left, ScrollEdge::Top, false);
}

void Viewer::scrollForwardVerticalFirst()
{
    scrollOrTurn(ScrollEdge::Bottom, m_doubleMangaPage ? ScrollEdge::Left : ScrollEdge::Right, true);
}

void Viewer::scrollBackwardVerticalFirst()
{
    scrollOrTurn(ScrollEdge::Top, m_doubleMangaPage ? ScrollEdge::Right : ScrollEdge::Left, false);
}

// Straight scrolling

void Viewer::scrollForward()
{
    // Has to be set before scrollDown, which animates to m_verticalScrollTarget without working it
    // out. It may lie beyond the range; the bar holds the movement at its edge.
    m_verticalScrollTarget = verticalScrollBar()->value() + int(height() * 0.8);
    scrollDown();
}

void Viewer::scrollBackward()
{
    m_verticalScrollTarget = verticalScrollBar()->value() - int(height() * 0.8);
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
        // The strip holds all pages of the comic, so its end is the comic's end and another comic
        // is asked for instead of a page. The flag goes up before the signal, so that slots run by
        // the signal already find it set.
        if (m_continuous && forward) {
            m_shouldOpenNext = true;
            emit openNextComic();
        } else if (m_continuous) {
            m_shouldOpenPrevious = true;
            emit openPreviousComic();
        } else if (forward) {
            next();
        } else {
            prev();
        }
        return;
    }
    // Lets a new request replace a running vertical scroll, whereas animateScrollTo ignores one.
    m_verticalScroller->stop();
    m_verticalScroller->setDuration(scrollAnimationDuration());
    m_verticalScroller->setStartValue(bar->sliderPosition());
    m_verticalScroller->setEndValue(m_verticalScrollTarget);
    m_verticalScroller->start();
    emit backgroundChanges();
}

void Viewer::scrollByKey(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    // Named with its class, the call goes straight to the scroll area's own key handling and
    // cannot come back through an override in the view.
    QAbstractScrollArea::keyPressEvent(&event);
    emit backgroundChanges();
}

// Wheel, drag and pinch: the input helper decides, the view acts.

void Viewer::wheelEvent(QWheelEvent *event)
{
    m_input.wheel(event);
}

// Only gestures are taken out here. Everything else has to reach QScrollArea::event, which hands
// events on to handlers such as wheelEvent.
bool Viewer::event(QEvent *event)
{
    if (event->type() != QEvent::Gesture)
        return QScrollArea::event(event);
    m_input.gesture(static_cast<QGestureEvent *>(event));
    event->accept();
    return true;
}

bool Viewer::acceptsInput() const
{
    return hasComic();
}

bool Viewer::showsStrip() const
{
    return m_continuous;
}

bool Viewer::readsRightToLeft() const
{
    return m_doubleMangaPage;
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

// Takes a side of the screen, where turn takes a direction of reading.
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
        animateWheelScroll(m_horizontalScroller, horizontalScrollBar(), delta);
    else
        animateWheelScroll(m_verticalScroller, verticalScrollBar(), delta);
}

// With verticalOnly a running horizontal scroll goes on.
void Viewer::stopScrolling(bool verticalOnly)
{
    if (verticalOnly)
        m_verticalScroller->stop();
    else
        stopScrollAnimations();
}

void Viewer::scrollTo(int x, int y)
{
    verticalScrollBar()->setSliderPosition(y);
    horizontalScrollBar()->setSliderPosition(x);
}

// The anchor is noted before the zoom changes, while the old layout still holds. If applyZoom
// reports no change, the indicator's timer is not started and the caller gets false.
bool Viewer::zoomBy(int steps)
{
    rememberZoomAnchor();
    if (!applyZoom(m_zoom + steps * Tessary::zoomStepPercent))
        return false;
    m_zoomIndicatorTimer->start(zoomIndicatorHideMs);
    return true;
}

void Viewer::beginPinch()
{
    // A timer left over from zoomBy would otherwise run out in the middle of the pinch.
    m_zoomIndicatorTimer->stop();
    m_liveZoom.pinchStartPercent = m_zoom;
    rememberZoomAnchor();
}

// The factor is applied to the zoom at the pinch's start, not to the current one, which would
// multiply it again at each update: from 120 a factor of 1.25 gives 150 however many updates came
// before.
void Viewer::pinchTo(double scaleFactor)
{
    applyZoom(std::clamp(int(std::lround(m_liveZoom.pinchStartPercent * scaleFactor)), Tessary::minimumZoomPercent,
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
    m_input.press(event);
}

// The cursor and the magnifier follow the mouse even without a comic; the go-to flow and the input
// helper need one. Moves over the continuous strip arrive here through eventFilter.
void Viewer::mouseMoveEvent(QMouseEvent *event)
{
    showCursor();
    m_hideCursorTimer->start(hideCursorMs);
    const QPointF position = event->position();
    m_magnifier->follow(int(position.x()), int(position.y()));
    if (!hasComic())
        return;

    const bool hoverOff = settings() && Configuration::instance().getDisableMouseOverGoToFlow();
    if (m_goToFlowAnimation->state() != QAbstractAnimation::Running && !hoverOff) {
        if (m_goToFlow->isVisible()) {
            const QPoint inFlow = m_goToFlow->mapFromParent(position.toPoint());
            // Leaving by the top or the sides hides the flow. The bottom is not tested, as the
            // flow rests on the view's lower edge.
            if (inFlow.x() < 0 || inFlow.y() < 0 || inFlow.x() > m_goToFlow->width())
                animateHideGoToFlow();
        } else if (!m_magnifier->isShown()) {
            // Space on each side of the centred flow: with a view 1000 wide and a flow of 600 it
            // is 200, so the pointer must be between 200 and 800 to bring the flow up.
            const int margin = (width() - m_goToFlow->width()) / 2;
            if (position.y() > height() - hoverBand && position.x() > margin && position.x() < width() - margin) {
                animateShowGoToFlow();
                // Takes back the start at the top of this method, so the cursor does not vanish
                // while the flow is coming up.
                m_hideCursorTimer->stop();
            }
        }
    }

    m_input.move(event);
}

void Viewer::mouseReleaseEvent(QMouseEvent *event)
{
    m_input.release(event);
}

bool Viewer::eventFilter(QObject *watched, QEvent *event)
{
    // The strip covers the viewport and gets the mouse moves itself. They are rebuilt in the
    // view's coordinates by way of the global position, and returning true keeps the strip from
    // handling them too.
    if (watched == m_continuousWidget && event->type() == QEvent::MouseMove) {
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

// Goes through showDragging, so a cursor that comes back during a drag is the closed hand.
void Viewer::showCursor()
{
    showDragging(m_input.isDragging());
}

// Go-to flow

QPoint Viewer::goToFlowPosition() const
{
    return QPoint((width() - m_goToFlow->width()) / 2, height() - m_goToFlow->height());
}

// Hiding is possible without a comic, showing is not.
void Viewer::goToFlowSwitch()
{
    if (m_goToFlow->isVisible())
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
    return m_goToFlow->isVisible();
}

void Viewer::setGoToFlowOnCurrentPage()
{
    const int page = currentPageForFeatures();
    m_goToFlow->setPageNumber(page);
    m_goToFlow->centerSlide(page);
}

// A flow that is not the software one is placed and shown at once; the software one slides up from
// the bottom edge.
void Viewer::animateShowGoToFlow()
{
    if (m_goToFlow->isVisible())
        return;
    const QPoint end = goToFlowPosition();
    if (!m_goToFlow->usesSoftwareFlow()) {
        m_goToFlowAnimation->stop();
        m_goToFlow->move(end);
        setGoToFlowOnCurrentPage();
        m_goToFlow->show();
        m_goToFlow->raise();
        m_goToFlow->setFocus(Qt::OtherFocusReason);
        moveCursoToGoToFlow();
        return;
    }
    if (m_goToFlowAnimation->state() == QAbstractAnimation::Running)
        return;
    // Showing and hiding share one animation and its finished signal. If the connection made by
    // the last hide stayed, the flow would be hidden as soon as it had slid in.
    disconnect(m_goToFlowHideConnection);
    m_goToFlowCursorConnection
            = connect(m_goToFlowAnimation, &QAbstractAnimation::finished, this, &Viewer::moveCursoToGoToFlow);
    // Begins with the top 10 pixels already in view. The animation starts before show, so the flow
    // does not appear at its old place first.
    m_goToFlowAnimation->setStartValue(QPoint(end.x(), height() - 10));
    m_goToFlowAnimation->setEndValue(end);
    m_goToFlowAnimation->start();
    m_goToFlow->show();
    m_goToFlow->raise();
    setGoToFlowOnCurrentPage();
    m_goToFlow->setFocus(Qt::OtherFocusReason);
}

void Viewer::animateHideGoToFlow()
{
    if (!m_goToFlow->isVisible())
        return;
    if (!m_goToFlow->usesSoftwareFlow()) {
        m_goToFlowAnimation->stop();
        m_goToFlow->hide();
        setGoToFlowOnCurrentPage();
        viewport()->update();
    } else {
        if (m_goToFlowAnimation->state() == QAbstractAnimation::Running)
            return;
        // Hidden only when the slide ends, so isVisible stays true on the way down; the check for
        // a running animation keeps a second hide from connecting again.
        m_goToFlowHideConnection
                = connect(m_goToFlowAnimation, &QAbstractAnimation::finished, m_goToFlow, &QWidget::hide);
        disconnect(m_goToFlowCursorConnection);
        const QPoint start = goToFlowPosition();
        m_goToFlowAnimation->setStartValue(start);
        m_goToFlowAnimation->setEndValue(QPoint(start.x(), height()));
        m_goToFlowAnimation->start();
        setGoToFlowOnCurrentPage();
    }
    setFocus(Qt::OtherFocusReason);
}

// Moves the pointer onto the flow if it is outside, 10 pixels in from the edge it missed. With the
// flow at x 200 and 600 wide, a pointer at 50 goes to 210 and one at 900 to 790. Nothing is moved
// if the reader has switched off the flow's reaction to the mouse.
void Viewer::moveCursoToGoToFlow()
{
    if (settings() && Configuration::instance().getDisableMouseOverGoToFlow())
        return;
    const QPoint flowPos = m_goToFlow->pos();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    int x = cursor.x() > flowPos.x() ? cursor.x() : flowPos.x() + 10;
    if (x >= flowPos.x() + m_goToFlow->width())
        x = flowPos.x() + m_goToFlow->width() - 10;
    const int y = cursor.y() > flowPos.y() ? cursor.y() : flowPos.y() + 10;
    QCursor::setPos(mapToGlobal(QPoint(x, y)));
    m_hideCursorTimer->stop();
    showCursor();
}

// Translator

void Viewer::setTranslatorPanel(QWidget *panel)
{
    // The old animation works on the former panel, so it goes first, and its connections with it.
    // The former panel itself is not deleted here. A null panel leaves the view without a
    // translator.
    delete m_translatorAnimation;
    m_translatorAnimation = nullptr;
    m_translator = panel;
    m_translatorXPos = neverPlaced;
    if (!panel)
        return;
    panel->setParent(this);
    panel->hide();
    // Just outside the left edge; the negative x makes the first slide come in from that side.
    panel->move(-panel->width(), 10);
    m_translatorAnimation = new QPropertyAnimation(panel, "pos", this);
    m_translatorAnimation->setDuration(slideAnimationMs);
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
    return m_translator && m_translator->isVisible();
}

void Viewer::animateShowTranslator()
{
    // The order matters: without a panel there is no animation either, and the first test ends the
    // check before it is used.
    if (!m_translator || m_translator->isVisible() || m_translatorAnimation->state() == QAbstractAnimation::Running)
        return;
    disconnect(m_translatorHideConnection);
    if (m_translatorXPos == neverPlaced)
        m_translatorXPos = (width() - m_translator->width()) / 2;
    // The remembered place is fitted to the present width: 900 for a panel of 300 in a view of
    // 1000 becomes 700. A panel wider than the view starts at 0.
    const int endX = qMax(0, qMin(m_translatorXPos, width() - m_translator->width()));
    const int y = m_translator->y();
    // It comes back from the side it left by, which its x still tells: negative on the left.
    const QPoint start
            = m_translator->x() < 0 ? QPoint(-m_translator->width(), y) : QPoint(m_translator->width() + width(), y);
    m_translatorAnimation->setStartValue(start);
    m_translatorAnimation->setEndValue(QPoint(endX, y));
    m_translatorAnimation->start();
    m_translator->show();
    m_translator->raise();
    m_translator->setFocus(Qt::OtherFocusReason);
}

void Viewer::animateHideTranslator()
{
    if (!translatorIsVisible() || m_translatorAnimation->state() == QAbstractAnimation::Running)
        return;
    m_translatorHideConnection
            = connect(m_translatorAnimation, &QAbstractAnimation::finished, m_translator, &QWidget::hide);
    // Kept before the slide changes it, so the next show returns the panel to where the reader had
    // it.
    m_translatorXPos = m_translator->x();
    const int y = m_translator->y();
    // Leaves by the nearer side, judged by the panel's middle. In a view of 1000 a panel of 300 at
    // x 500 has its middle at 650 and goes right to 1300; at x 100 the middle is 250 and it goes
    // left to -300.
    const QPoint end = width() / 2 < m_translator->x() + m_translator->width() / 2
            ? QPoint(m_translator->width() + width(), y)
            : QPoint(-m_translator->width(), y);
    m_translatorAnimation->setStartValue(m_translator->pos());
    m_translatorAnimation->setEndValue(end);
    m_translatorAnimation->start();
    setFocus(Qt::OtherFocusReason);
}
