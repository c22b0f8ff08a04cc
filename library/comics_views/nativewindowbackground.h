#pragma once

class QColor;
class QWindow;

// Gives a native window the colour the window system fills it with when it
// is mapped or uncovered, before the window has drawn anything itself. An
// X11 window made by Qt has no background of its own, so a scene window
// shown for the first time keeps the pixels of whatever page was there until
// its first frame, which for a QML scene can take seconds. Elsewhere (no X11,
// or the window not created yet) this does nothing.
void setNativeWindowBackground(QWindow *window, const QColor &color);
