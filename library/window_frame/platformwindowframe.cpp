/*
 * Chooses the window frame by Qt's platform name: xcb and wayland get the self-drawn caption, any
 * other name the plain WindowFrame.
 */
#include "window_frame/platformwindowframe.h"

#include "window_frame/framelesswindowframe.h"
#include "window_frame/windowframe.h"

#include <QGuiApplication>

WindowFrame *createPlatformWindowFrame(QWidget *window, LibraryHeader *header)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))
        return new FramelessWindowFrame(window, header);
    return new WindowFrame(window, header);
}
