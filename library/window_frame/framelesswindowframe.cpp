/*
 * Runs a window without a native title bar from an application-wide event filter. Mouse events
 * aimed at the window's widgets go to handleMouseEvent, where a press on an edge or on header
 * background arms a drag and a later move hands it to the window manager. Events of the window
 * itself keep the caption buttons placed, shown and in the right state. A refused move queues
 * fallBackToNativeTitleBar, which clears m_frameless and removes the filter; nothing here sets
 * that flag again.
 */
#include "window_frame/framelesswindowframe.h"

#include "headers/contentheader.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "window_frame/captionbuttons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

FramelessWindowFrame::FramelessWindowFrame(QWidget *window, LibraryHeader *header)
    : WindowFrame(window, header)
{
    m_captionButtons = new CaptionButtons(window);
    connect(m_captionButtons, &CaptionButtons::buttonClicked, this, &FramelessWindowFrame::clickButton);
    if (m_header) {
        m_header->contentHeader()->setReservedRightWidth(m_captionButtons->width());
        // Without a title bar the sidebar header carries the icon and title.
        m_header->sidebarHeader()->setTitleVisible(true);
    }

    // Changing window flags hides a visible window, so its visibility is read first and restored
    // after.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (wasVisible)
        window->show();
    // Presses land on whichever widget of the window is under the pointer
    // (a header label, the tree at the window's edge): the application's
    // filter sees them all before those widgets do.
    qApp->installEventFilter(this);
    updateCaptionButtons();
}

void FramelessWindowFrame::applyCaptionColors(const CaptionColors &colors)
{
    // The QPointer turns null once the buttons are destroyed.
    if (!m_captionButtons)
        return;
    const QColor foreground = colors.foreground;
    const auto withAlpha = [&foreground](int alpha) {
        QColor color = foreground;
        color.setAlpha(alpha);
        return color;
    };
    // The close cell's three colours keep the defaults of the struct; only the other four follow
    // the theme.
    CaptionButtonColors buttonColors;
    buttonColors.glyph = foreground;
    // Alpha runs to 255: 128 is about half, 26 a tenth and 51 a fifth of the foreground's
    // strength.
    buttonColors.inactiveGlyph = withAlpha(128);
    buttonColors.hoverBackground = withAlpha(26);
    buttonColors.pressedBackground = withAlpha(51);
    m_captionButtons->setCaptionColors(buttonColors);
}

// Returning true keeps the event from the widget it was meant for. Only handleMouseEvent can do
// that; window events are observed and still delivered.
bool FramelessWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_frameless || !m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType()) {
            auto *target = static_cast<QWidget *>(watched);
            // Dialogs and other top-level windows of the application pass through here too and are
            // left alone.
            if (target->window() == m_window)
                return handleMouseEvent(target, static_cast<QMouseEvent *>(event));
        }
        return false;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
        if (watched == m_window)
            handleWindowEvent(event);
        return false;
    default:
        return false;
    }
}

void FramelessWindowFrame::handleWindowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        placeCaptionButtons();
        break;
    case QEvent::Show:
        updateCaptionButtons();
        break;
    case QEvent::ActivationChange:
        if (m_captionButtons)
            m_captionButtons->setWindowActive(m_window->isActiveWindow());
        break;
    case QEvent::WindowStateChange:
        scheduleCaptionButtonsUpdate();
        break;
    default:
        break;
    }
}

// Edges within resizeMargin of the point, two of them in a corner. In a window 800 pixels wide, x
// 0 to 3 is the left edge and 796 to 799 the right. A maximised or full-screen window has none.
Qt::Edges FramelessWindowFrame::resizeEdgesAt(const QPoint &windowPos) const
{
    Qt::Edges edges;
    if (m_window->isMaximized() || m_window->isFullScreen())
        return edges;
    if (windowPos.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    else if (windowPos.x() >= m_window->width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (windowPos.y() < resizeMargin)
        edges |= Qt::TopEdge;
    else if (windowPos.y() >= m_window->height() - resizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

bool FramelessWindowFrame::isHeaderBackground(QWidget *target, const QPoint &windowPos) const
{
    // The caption buttons lie over the content header's reserved end, which
    // the header itself counts as its background.
    if (m_captionButtons && (target == m_captionButtons || m_captionButtons->isAncestorOf(target)))
        return false;
    // Without a header there is no background, so only the edges react.
    return m_header && m_header->hitTest(windowPos) == LibraryHeader::Background;
}

void FramelessWindowFrame::showEdgeCursor(Qt::Edges edges)
{
    if (!edges) {
        // The cursor is reset only if this frame had set it.
        if (m_edgeCursorShown)
            m_window->unsetCursor();
        m_edgeCursorShown = false;
        return;
    }
    Qt::CursorShape shape = Qt::SizeVerCursor;
    // SizeFDiag points along the line from top left to bottom right, SizeBDiag along the other.
    // The top or bottom edge alone keeps the vertical shape set above.
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    // Widgets without a cursor of their own show the window's.
    m_window->setCursor(shape);
    m_edgeCursorShown = true;
}

bool FramelessWindowFrame::handleMouseEvent(QWidget *target, QMouseEvent *event)
{
    const QPoint globalPos = event->globalPosition().toPoint();
    // The event's own position is relative to the target, which can be any widget, so the global
    // one is mapped to the window.
    const QPoint windowPos = m_window->mapFromGlobal(globalPos);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton)
            return false;
        // Edges are tested first: within the margin, a press on header background resizes instead
        // of moving.
        const Qt::Edges edges = resizeEdgesAt(windowPos);
        if (!edges && !isHeaderBackground(target, windowPos))
            return false;
        m_dragArmed = true;
        m_pressEdges = edges;
        m_pressGlobalPos = globalPos;
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton || resizeEdgesAt(windowPos) || !isHeaderBackground(target, windowPos))
            return false;
        // Moves made while the second press is still held must not drag the window.
        m_dragArmed = false;
        toggleMaximized();
        return true;
    case QEvent::MouseMove:
        if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
            // The move or resize starts once the pointer has gone the drag
            // distance: a window manager asked from the press itself misses
            // a quick release, takes the next click for the end of its move
            // and so swallows a double-click (seen with openbox).
            if ((globalPos - m_pressGlobalPos).manhattanLength() >= QApplication::startDragDistance()) {
                // Disarmed before the hand-over, so one press asks the window manager only once,
                // even if the release never arrives here.
                m_dragArmed = false;
                if (m_pressEdges)
                    startResize(m_pressEdges);
                else
                    startMove();
            }
            return true;
        }
        // With a button held, a widget may be in a drag of its own, so the cursor is left as it
        // is.
        if (event->buttons() == Qt::NoButton)
            showEdgeCursor(resizeEdgesAt(windowPos));
        return false;
    case QEvent::MouseButtonRelease:
        m_dragArmed = false;
        return false;
    default:
        return false;
    }
}

void FramelessWindowFrame::startMove()
{
    // The handle is null until the window has a native window.
    QWindow *handle = m_window->windowHandle();
    if (!handle)
        return;
    const bool started = m_systemMove ? m_systemMove(handle) : handle->startSystemMove();
    if (!started) {
        // Not from inside the mouse event: taking the frame back makes the
        // window's native window anew.
        QTimer::singleShot(0, this, &FramelessWindowFrame::fallBackToNativeTitleBar);
    }
}

void FramelessWindowFrame::startResize(Qt::Edges edges)
{
    if (QWindow *handle = m_window->windowHandle())
        handle->startSystemResize(edges);
}

void FramelessWindowFrame::toggleMaximized()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void FramelessWindowFrame::clickButton(int button)
{
    if (!m_window)
        return;
    switch (button) {
    case CaptionButtons::Minimize:
        m_window->showMinimized();
        break;
    case CaptionButtons::Maximize:
        toggleMaximized();
        break;
    case CaptionButtons::Close:
        m_window->close();
        break;
    default:
        break;
    }
}

// Puts the update off to the next turn of the event loop; further state changes before then share
// the one already queued.
void FramelessWindowFrame::scheduleCaptionButtonsUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_updateScheduled = false;
        updateCaptionButtons();
    });
}

void FramelessWindowFrame::updateCaptionButtons()
{
    if (!m_captionButtons || !m_window)
        return;
    // A full-screen window shows no caption.
    const bool shown = m_frameless && !m_window->isFullScreen();
    m_captionButtons->setVisible(shown);
    m_captionButtons->setMaximized(m_window->isMaximized());
    // In full screen the header gets the reserved width back.
    if (m_header)
        m_header->contentHeader()->setReservedRightWidth(shown ? m_captionButtons->width() : 0);
    placeCaptionButtons();
}

void FramelessWindowFrame::placeCaptionButtons()
{
    if (!m_captionButtons || !m_window)
        return;
    // 44 is the height used when there is no header.
    const int height = m_header ? m_header->headerHeight() : 44;
    // Flush with the right edge: a window 1000 wide puts the 138-pixel buttons at x 862.
    m_captionButtons->setGeometry(m_window->width() - m_captionButtons->width(), 0, m_captionButtons->width(), height);
    // The buttons overlap the header, so they must stay on top of it.
    m_captionButtons->raise();
}

void FramelessWindowFrame::fallBackToNativeTitleBar()
{
    // More than one fallback may be queued; after the first, the rest stop here.
    if (!m_frameless || !m_window)
        return;
    // Cleared before anything else, so an updateCaptionButtons still queued keeps the buttons
    // hidden and reserves no width.
    m_frameless = false;
    m_dragArmed = false;
    showEdgeCursor({});
    qApp->removeEventFilter(this);
    if (m_captionButtons)
        m_captionButtons->hide();
    if (m_header) {
        m_header->contentHeader()->setReservedRightWidth(0);
        m_header->sidebarHeader()->setTitleVisible(false);
    }
    // All three are read before the flag changes, which hides the window and makes its native
    // window anew.
    const bool wasVisible = m_window->isVisible();
    const Qt::WindowStates states = m_window->windowState();
    const QRect geometry = m_window->geometry();
    m_window->setWindowFlag(Qt::FramelessWindowHint, false);
    if (wasVisible) {
        // A maximised or full-screen window takes its size from its state, restored below, so the
        // saved rectangle is applied only to a normal one.
        if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            m_window->setGeometry(geometry);
        m_window->setWindowState(states);
        m_window->show();
    }
}
