#pragma once

// libraryheader.h hands out its headers through QPointer: their classes must
// be complete wherever it is included.
#include "headers/contentheader.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "window_frame/captioncolors.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// What the library window asks of its frame. This base keeps the native
// title bar, so the sidebar header hides its own icon and title;
// createPlatformWindowFrame() gives the frame of the platform.
class WindowFrame : public QObject
{
    Q_OBJECT

public:
    // Parent: the window. Hides the sidebar header's title.
    WindowFrame(QWidget *window, LibraryHeader *header);

    // The theme's caption colours; the native title bar takes none.
    virtual void applyCaptionColors(const CaptionColors &colors);
    // Native messages offered by the window's nativeEvent; none is handled
    // here, so the window goes on with its default handling.
    virtual bool handleNativeEvent(const QByteArray &eventType, void *message, qintptr *result);
    // Whether the window draws its caption itself right now.
    virtual bool isFrameless() const { return false; }

    QWidget *window() const { return m_window; }
    LibraryHeader *header() const { return m_header; }

protected:
    QPointer<QWidget> m_window;
    QPointer<LibraryHeader> m_header;
};
