#include "window_frame/windowframe.h"

#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "window_frame/framelesswindowframe.h"

#include <QGuiApplication>
#include <QWidget>

WindowFrame::WindowFrame(QWidget *window, LibraryHeader *header)
    : QObject(window)
    , m_window(window)
    , m_header(header)
{
    if (m_header && m_header->sidebarHeader())
        m_header->sidebarHeader()->setTitleVisible(false);
}

WindowFrame *WindowFrame::create(QWidget *window, LibraryHeader *header)
{
    // X11 and Wayland window managers move and resize a window that has no
    // decoration when its client asks them to; elsewhere (offscreen, a
    // framebuffer) the native title bar stays.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))
        return new FramelessWindowFrame(window, header);
    return new WindowFrame(window, header);
}

void WindowFrame::applyCaptionColors(const CaptionColors &) { }

bool WindowFrame::handleNativeEvent(const QByteArray &, void *, qintptr *)
{
    return false;
}
