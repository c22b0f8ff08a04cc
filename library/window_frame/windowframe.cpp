/*
 * Hides the sidebar header's title at construction and does nothing else: caption colours are
 * dropped and each native message is reported as unhandled.
 */
#include "window_frame/windowframe.h"

#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"

#include <QWidget>

WindowFrame::WindowFrame(QWidget *window, LibraryHeader *header)
    : QObject(window)
    , m_window(window)
    , m_header(header)
{
    // A missing header or sidebar header is tolerated.
    if (m_header && m_header->sidebarHeader())
        m_header->sidebarHeader()->setTitleVisible(false);
}

void WindowFrame::applyCaptionColors(const CaptionColors &) { }

bool WindowFrame::handleNativeEvent(const QByteArray &, void *, qintptr *)
{
    return false;
}
