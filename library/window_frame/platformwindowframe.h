#pragma once

class LibraryHeader;
class QWidget;
class WindowFrame;

// The frame for this platform, a child of the window: on X11 and Wayland,
// whose window managers move and resize a window without decoration when its
// client asks, the window draws its caption itself (FramelessWindowFrame);
// elsewhere (offscreen, a framebuffer) the native title bar stays. Call it
// once the headers are laid out, before the window is first shown.
WindowFrame *createPlatformWindowFrame(QWidget *window, LibraryHeader *header);
