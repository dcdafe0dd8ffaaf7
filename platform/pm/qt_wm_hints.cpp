/*
 * Turns frame flags and window wishes into X11 properties and client messages, sent over Qt's own
 * xcb connection. The x11Set functions share one path: they get the connection and the native
 * window, return quietly if either is missing, write or request the hints, then flush. The hinge
 * is whether the window manager already manages the window: before that the state properties are
 * written directly, afterwards the change is requested by a message to the root window. No state
 * is kept between calls; atoms and current property values are fetched from the server each time,
 * with a blocking round trip.
 */
#include "platform/pm/qt_wm_hints.h"

#include "platform/pm/pm.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::pm {

// Each flag adds its function bits on its own, but decoration bits count only when FCF_TITLEBAR is
// also set. Title bar, system menu and minimise button give functions 4 | 32 | 8 = 44 and
// decorations 8 | 2 | 16 | 32 = 58; a sizing border alone gives functions 2 and decorations 0.
MotifHints motifHintsFor(ULONG frameFlags) {
    MotifHints h;
    // Both fields are announced even when they end up 0, so that 0 reads as "none" and is not left
    // to the window manager's defaults.
    h.flags = kMwmHintsFunctions | kMwmHintsDecorations;
    const bool titled = (frameFlags & FCF_TITLEBAR) != 0;
    const auto add = [&](ULONG flag, std::uint32_t function, std::uint32_t decoration) {
        if (!(frameFlags & flag)) return;
        h.functions |= function;
        if (titled) h.decorations |= decoration;
    };
    add(FCF_TITLEBAR, kMwmFuncMove, kMwmDecorTitle | kMwmDecorBorder);
    // One of the two border flags is enough, as add tests for a common bit. It grants no function,
    // only the border.
    add(FCF_DLGBORDER | FCF_BORDER, 0, kMwmDecorBorder);
    add(FCF_SIZEBORDER, kMwmFuncResize, kMwmDecorBorder | kMwmDecorResizeHandle);
    add(FCF_SYSMENU, kMwmFuncClose, kMwmDecorMenu);
    add(FCF_TASKLIST, kMwmFuncClose, 0);
    add(FCF_MINBUTTON, kMwmFuncMinimize, kMwmDecorMinimize);
    add(FCF_MAXBUTTON, kMwmFuncMaximize, kMwmDecorMaximize);
    return h;
}

namespace {

constexpr xcb_window_t kNoWindow = 0;

// xcb hands out replies from malloc, which the caller must free. A failed request gives null, for
// which the deleter is not run.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Null without an application or when Qt runs on another platform than X11; the setters below then
// do nothing.
xcb_connection_t* connection() {
    if (!qApp) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// These are set a few times in a window's life: asked for each time.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 for only_if_exists makes the server create a missing name, so XCB_ATOM_NONE comes back
    // only when the request itself failed.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : kNoWindow;
}

// Whether the window manager manages the window now (mapped or iconic):
// its WM_STATE says so, and then _NET_WM_STATE is the window manager's to
// change, on request.
bool managed(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, wmState, 0, 2), nullptr),
        &std::free);
    // The length is in bytes, so 4 is the one state word needed. A missing property, or one of
    // another type, has an empty value and counts as not managed.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    const auto* state = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return state[0] != 0; // WithdrawnState
}

// One state of _NET_WM_STATE: on a window not yet managed the property is
// ours to write (the window manager reads it when it maps the window);
// later it is asked of the window manager.
void setNetWmState(xcb_connection_t* c, xcb_window_t w, const char* name, bool on) {
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t state = atom(c, name);
    if (netWmState == XCB_ATOM_NONE || state == XCB_ATOM_NONE) return;
    if (managed(c, w)) {
        // Zeroed first, so data32[2], a second state to change in the same message, stays empty.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = netWmState;
        ev.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
        ev.data.data32[1] = state;
        ev.data.data32[3] = 1; // from an application
        // Sent to the root with the substructure masks, which is where a window manager listens;
        // ev.window names the window that is meant.
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        return;
    }
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmState, XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    // Removed first in both cases: switching on twice then leaves one entry, and switching off
    // needs nothing more. The other states in the list stay as they were.
    std::erase(states, state);
    if (on) states.push_back(state);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

// The native window, or none where Qt has not made it yet (nothing to tell
// then: the show event tells it).
xcb_window_t nativeOf(const QWidget* window) {
    // internalWinId() only reports an existing window, where winId() would create one as a side
    // effect.
    return window && window->internalWinId() ? static_cast<xcb_window_t>(window->internalWinId())
                                             : kNoWindow;
}

} // namespace

void x11SetFrameHints(QWidget* window, ULONG frameFlags) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = nativeOf(window);
    if (!c || w == kNoWindow) return;
    const MotifHints h = motifHintsFor(frameFlags);
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    if (motif != XCB_ATOM_NONE) {
        // The last two words, input mode and status, are left 0; h.flags does not announce them,
        // so they are not read.
        const std::uint32_t data[5] = {h.flags, h.functions, h.decorations, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, data);
    }
    setNetWmState(c, w, "_NET_WM_STATE_SKIP_TASKBAR", !(frameFlags & FCF_TASKLIST));
    xcb_flush(c);
}

void x11SetTransientFor(QWidget* window, QWidget* owner) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = nativeOf(window);
    if (!c || w == kNoWindow) return;
    // Unlike for the window itself, winId() is used here: it makes the owner's native window if
    // there is none yet, so the property has an id to name.
    const xcb_window_t o = owner ? static_cast<xcb_window_t>(owner->winId()) : kNoWindow;
    if (o != kNoWindow)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &o);
    else
        xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
}

void x11SetDemandsAttention(QWidget* window, bool on) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = nativeOf(window);
    if (!c || w == kNoWindow) return;
    setNetWmState(c, w, "_NET_WM_STATE_DEMANDS_ATTENTION", on);
    // The urgency hint (ICCCM): the client's own, in the flags of WM_HINTS.
    constexpr std::uint32_t kUrgencyHint = 1u << 8;
    // Zeroed, so a window without WM_HINTS starts from empty flags and a shorter property is
    // padded to nine words.
    std::uint32_t hints[9] = {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr),
        &std::free);
    if (reply && reply->format == 32) {
        const int n = std::min(xcb_get_property_value_length(reply.get()) / 4, 9);
        std::memcpy(hints, xcb_get_property_value(reply.get()), static_cast<std::size_t>(n) * 4);
    }
    // Only the urgency bit changes, because the toolkit's input and icon hints share this word:
    // flags 3 become 259 when on, and 3 again when off.
    hints[0] = on ? (hints[0] | kUrgencyHint) : (hints[0] & ~kUrgencyHint);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    xcb_flush(c);
}

void x11SetKeeping(QWidget* window, const FrameKeeping& keeping) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = nativeOf(window);
    if (!c || w == kNoWindow) return;
    setNetWmState(c, w, "_NET_WM_STATE_ABOVE", keeping.above);
    setNetWmState(c, w, "_NET_WM_STATE_STICKY", keeping.onAllDesktops);
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    std::uint32_t where = kAllDesktops;
    // Leaving all workspaces needs a definite target for the request below: the workspace shown
    // now, or the first one (0) when the root does not tell.
    if (!keeping.onAllDesktops) {
        Reply<xcb_get_property_reply_t> current(
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, rootOf(c),
                                                    atom(c, "_NET_CURRENT_DESKTOP"),
                                                    XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &std::free);
        where =
            current && current->format == 32 && xcb_get_property_value_length(current.get()) >= 4
                ? *static_cast<const std::uint32_t*>(xcb_get_property_value(current.get()))
                : 0;
    }
    // As with _NET_WM_STATE, a managed window's workspace is changed by request, and the property
    // is touched directly only before that.
    if (managed(c, w)) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = desktop;
        ev.data.data32[0] = where;
        ev.data.data32[1] = 1; // from an application
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    } else if (keeping.onAllDesktops) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop, XCB_ATOM_CARDINAL, 32, 1, &where);
    } else {
        // Unmapped and on no workspace of its own: the window manager puts
        // it on the current one.
        xcb_delete_property(c, w, desktop);
    }
    xcb_flush(c);
}

} // namespace platform::pm
