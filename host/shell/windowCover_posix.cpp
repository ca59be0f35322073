// X11: the window manager's stacking list names the client windows from the
// bottom up; those above ours that are mapped, not minimised and drawn with no
// alpha channel are subtracted from our area.
#include "windowCover.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace nurvela {
namespace {

// Deleter for xcb replies, which are allocated with malloc and released with free.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// only_if_exists is 1, so a name the server does not know gives XCB_ATOM_NONE instead of creating
// an atom; a failed request gives the same.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::char_traits<char>::length(name)), name),
                              nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's outer rectangle in root coordinates, or an empty one when it
// cannot cover anything (unmapped, gone, or with an alpha channel).
QRect opaqueArea(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, bool checkOpaque) {
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) return {};
    Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    // Depth 32 marks a window with an alpha channel; the test applies only to covering windows,
    // since our own window's depth does not change its area.
    if (!geo || (checkOpaque && geo->depth == 32)) return {};
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
    if (!at) return {};
    return QRect(at->dst_x, at->dst_y, geo->width, geo->height);
}

bool minimised(xcb_connection_t* c, xcb_window_t w, xcb_atom_t state, xcb_atom_t hidden) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (atoms[i] == hidden) return true;
    return false;
}

}  // namespace

bool windowFullyCovered(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // Without an X11 connection the answer is false.
    if (!c) return false;
    const auto self = static_cast<xcb_window_t>(window.winId());
    // The root window of the first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t stacking = atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");
    if (stacking == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->format != 32) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int n = xcb_get_property_value_length(list.get()) / 4;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (windows[i] == self) at = i;
    if (at < 0) return false;
    QRegion visible(opaqueArea(c, root, self, false));
    // Each later entry is stacked above ours; the loop stops early once nothing of our area is
    // left.
    for (int i = at + 1; i < n && !visible.isEmpty(); ++i)
        if (!minimised(c, windows[i], state, hidden)) visible -= opaqueArea(c, root, windows[i], true);
    // The final check keeps an unmapped own window, whose area is empty from the start, from being
    // reported as covered.
    return visible.isEmpty() && !opaqueArea(c, root, self, false).isEmpty();
}

}  // namespace nurvela
