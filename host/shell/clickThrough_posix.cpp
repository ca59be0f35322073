// X11: the window's input shape is emptied, then removed. Qt's
// WindowTransparentForInput would also stop the window's key events, and when
// turned off it fixes the input shape at the window's size of that moment.
#include "clickThrough.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace nurvela {

void setPointerPassThrough(QWidget* window, bool on) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    const xcb_query_extension_reply_t* shape = c ? xcb_get_extension_data(c, &xcb_shape_id) : nullptr;
    if (!shape || !shape->present) {
        // Another windowing system (Wayland): Qt's own switch.
        if (QWindow* w = window->windowHandle()) w->setFlag(Qt::WindowTransparentForInput, on);
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (on)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0,
                             nullptr);
    else
        // No mask: the default input shape, which is the window's own area.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    xcb_flush(c);
}

}  // namespace nurvela
