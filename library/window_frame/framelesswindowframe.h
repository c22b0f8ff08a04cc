#pragma once

#include "window_frame/windowframe.h"

#include "window_frame/captionbuttons.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QMouseEvent;
class QWindow;

// The window without a native title bar: the two headers are its caption
// and the caption buttons sit at its top right. A drag on header background
// moves the window and a double-click there maximises or restores it; a
// drag from within a few pixels of an edge resizes it. The window manager does
// both (QWindow::startSystemMove, startSystemResize). Should it refuse a
// move, the window takes the native title bar back for the rest of the
// session. Watches the application's events from the window's widgets.
class FramelessWindowFrame : public WindowFrame
{
    Q_OBJECT

public:
    static constexpr int resizeMargin = 4;

    FramelessWindowFrame(QWidget *window, LibraryHeader *header);

    void applyCaptionColors(const CaptionColors &colors) override;
    bool isFrameless() const override { return m_frameless; }
    CaptionButtons *captionButtons() const { return m_captionButtons; }

    // How a move is asked of the window manager; a test stands in for one
    // that refuses.
    using SystemMove = std::function<bool(QWindow *)>;
    void setSystemMove(SystemMove move) { m_systemMove = std::move(move); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleMouseEvent(QWidget *target, QMouseEvent *event);
    void handleWindowEvent(QEvent *event);
    Qt::Edges resizeEdgesAt(const QPoint &windowPos) const;
    bool isHeaderBackground(QWidget *target, const QPoint &windowPos) const;
    void showEdgeCursor(Qt::Edges edges);
    void startMove();
    void startResize(Qt::Edges edges);
    void toggleMaximized();
    void clickButton(int button);
    void scheduleCaptionButtonsUpdate();
    void updateCaptionButtons();
    void placeCaptionButtons();
    void fallBackToNativeTitleBar();

    QPointer<CaptionButtons> m_captionButtons;
    SystemMove m_systemMove;
    bool m_frameless = true;
    bool m_dragArmed = false;
    Qt::Edges m_pressEdges;
    QPoint m_pressGlobalPos;
    bool m_edgeCursorShown = false;
    bool m_updateScheduled = false;
};
