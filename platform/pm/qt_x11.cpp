#include "platform/pm/qt_x11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::pm {
namespace {

struct Box {
    int x0, y0, x1, y1; // [x0, x1) x [y0, y1) in root coordinates
};

xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The client windows bottom to top, as the window manager keeps them.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t stacking = atom(c, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE) return {};
    auto cookie = xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// A window's outer box on the screen, or none when it is not mapped.
bool screenBox(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, Box& out) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geo(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr),
        &std::free);
    if (!geo || !at) return false;
    out = Box{at->dst_x, at->dst_y, at->dst_x + geo->width, at->dst_y + geo->height};
    return true;
}

// Whether the boxes cover the target completely: every cell of the grid
// their edges make inside the target must lie in one of them.
bool covers(const Box& target, const std::vector<Box>& boxes) {
    std::vector<int> xs{target.x0, target.x1}, ys{target.y0, target.y1};
    for (const Box& b : boxes) {
        xs.insert(xs.end(),
                  {std::clamp(b.x0, target.x0, target.x1), std::clamp(b.x1, target.x0, target.x1)});
        ys.insert(ys.end(),
                  {std::clamp(b.y0, target.y0, target.y1), std::clamp(b.y1, target.y0, target.y1)});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const int cx = xs[i], cy = ys[j];
            const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                return b.x0 <= cx && cx < b.x1 && b.y0 <= cy && cy < b.y1;
            });
            if (!inside) return false;
        }
    }
    return true;
}

} // namespace

bool x11FullyCovered(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isVisible()) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    const xcb_window_t root = screen->root;
    const auto ours = static_cast<xcb_window_t>(window->winId());

    Box target;
    if (!screenBox(c, root, ours, target)) return false;
    const std::vector<xcb_window_t> order = stackingOrder(c, root);
    auto at = std::find(order.begin(), order.end(), ours);
    if (at == order.end()) return false;
    std::vector<Box> above;
    for (auto it = at + 1; it != order.end(); ++it) {
        Box b;
        if (screenBox(c, root, *it, b)) above.push_back(b);
    }
    return !above.empty() && covers(target, above);
}

void raiseWithoutActivating(QWidget* window) {
    if (!window || !window->isVisible()) return;
    window->raise();
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t restack = atom(c, "_NET_RESTACK_WINDOW");
    if (!screen || restack == XCB_ATOM_NONE) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(window->winId());
    ev.type = restack;
    ev.data.data32[0] = 2; // from a pager or task list: honoured without focus rules
    ev.data.data32[1] = XCB_NONE;
    ev.data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

} // namespace platform::pm
