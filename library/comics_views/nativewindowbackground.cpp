/*
 * Packs a colour into a pixel value laid out by the window's own X11 visual and sets it as the
 * window's background pixel. The server names the window's visual, visualOf finds its channel
 * masks and depth, and channelUnderMask places the red, green and blue parts. If any of these
 * steps comes up empty, the window is left unchanged.
 */
#include "comics_views/nativewindowbackground.h"

#include <QColor>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace {

// One colour channel placed under its mask (8 bits a channel on every visual
// a Qt window gets, but read from the mask all the same).
quint32 channelUnderMask(int value, quint32 mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    // Mask 0xf800 gives shift 11 and width 5, so a value of 200 becomes 25 here and 0xc800 in the
    // pixel.
    const quint32 scaled = width >= 8 ? quint32(value) << (width - 8) : quint32(value) >> (8 - width);
    return (scaled << shift) & mask;
}

// A visual does not carry its depth, so that is taken from the list the visual was found in. The
// result points into the connection's setup data and must not be freed.
const xcb_visualtype_t *visualOf(xcb_connection_t *connection, xcb_visualid_t id, quint8 *depth)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    *depth = depths.data->depth;
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

void setNativeWindowBackground(QWindow *window, const QColor &color)
{
    // The handle is tested first because winId() would otherwise create the native window.
    if (!window || !window->handle() || !color.isValid())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto windowId = xcb_window_t(window->winId());

    using Reply = std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)>;
    const Reply attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, windowId), nullptr),
            &std::free);
    if (!attributes)
        return;
    quint8 depth = 0;
    const xcb_visualtype_t *visual = visualOf(connection, attributes->visual, &depth);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return;

    const QColor rgb = color.toRgb();
    quint32 pixel = channelUnderMask(rgb.red(), visual->red_mask) | channelUnderMask(rgb.green(), visual->green_mask)
            | channelUnderMask(rgb.blue(), visual->blue_mask);
    // On a visual with alpha the bits left over are the alpha channel: opaque.
    const quint32 colourBits = visual->red_mask | visual->green_mask | visual->blue_mask;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. With 8-bit channels,
    // depth 24 leaves no bits over and depth 32 leaves 0xff000000.
    const quint32 depthBits = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
    pixel |= depthBits & ~colourBits;

    xcb_change_window_attributes(connection, windowId, XCB_CW_BACK_PIXEL, &pixel);
    // xcb buffers requests, so without the flush the colour could arrive after the window is
    // already on screen.
    xcb_flush(connection);
}
