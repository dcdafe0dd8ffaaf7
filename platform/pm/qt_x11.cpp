#include "platform/pm/qt_x11.h"

#include "platform/clock.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pm {
namespace {

struct Box {
    int x0, y0, x1, y1; // [x0, x1) x [y0, y1) in root coordinates
};

// Asked once per application: finding the interface is a dynamic cast
// through Qt's class names, and the program raises its window every second.
xcb_connection_t* connection() {
    static QPointer<QCoreApplication> askedOf; // cleared when that one ends
    static xcb_connection_t* c = nullptr;
    if (!qApp) return nullptr;
    if (askedOf.data() != QCoreApplication::instance()) {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        c = x11 ? x11->connection() : nullptr;
        askedOf = QCoreApplication::instance();
    }
    return c;
}

X11Counts counts;

// Atoms never go away while the server lives, so each is asked for once,
// also when the server has none of that name (without a window manager,
// or with one that lacks them): asking every second would cost a blocking
// round trip and a wake-up each time. Atoms a window manager creates when
// it starts are asked for again once it announces itself (forgetAbsentAtoms).
struct AtomCache {
    xcb_connection_t* connection = nullptr;
    std::map<std::string, xcb_atom_t, std::less<>> atoms;
};

AtomCache& atomCache(xcb_connection_t* c) {
    static AtomCache cache;
    if (cache.connection != c) {
        cache.atoms.clear();
        cache.connection = c;
    }
    return cache;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name, bool create) {
    ++counts.atomRequests;
    auto cookie =
        xcb_intern_atom(c, create ? 0 : 1, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atom, or XCB_ATOM_NONE when the server has none of that name.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    AtomCache& cache = atomCache(c);
    if (auto it = cache.atoms.find(std::string_view(name)); it != cache.atoms.end())
        return it->second;
    const xcb_atom_t a = internAtom(c, name, false);
    cache.atoms.emplace(name, a);
    return a;
}

// A window manager that starts creates the atoms it supports.
void forgetAbsentAtoms(xcb_connection_t* c) {
    std::erase_if(atomCache(c).atoms,
                  [](const auto& entry) { return entry.second == XCB_ATOM_NONE; });
}

// The client windows bottom to top, as the window manager keeps them.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t stacking = atom(c, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE) return {};
    ++counts.stackingReads;
    auto cookie = xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// The root's children bottom to top: the stacking order where no window
// manager keeps one.
std::vector<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root) {
    ++counts.stackingReads;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!reply) return {};
    const xcb_window_t* ids = xcb_query_tree_children(reply.get());
    return {ids, ids + xcb_query_tree_children_length(reply.get())};
}

// The child of the root that holds the window: the window itself, or the
// frame a window manager without a stacking list put it in.
xcb_window_t rootChildHolding(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
    for (int depth = 0; depth < 8; ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
        if (!reply || reply->parent == root || reply->parent == XCB_NONE) return w;
        w = reply->parent;
    }
    return w;
}

// What the window manager says it supports (_NET_SUPPORTED on the root).
std::vector<xcb_atom_t> supportedAtoms(xcb_connection_t* c, xcb_window_t root,
                                       xcb_atom_t supported) {
    ++counts.supportReads;
    auto cookie = xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// The stacking order as last read, read again only after it changed, so
// that a window raised every second costs nothing while it already is on
// top. A window manager that keeps _NET_CLIENT_LIST_STACKING announces
// changes on the root window; without one the root's children are the
// order, and the root tells of every child that moves, maps or restacks.
// What the window manager supports is read again only when it changes
// _NET_SUPPORTED (one starting, ending or being replaced).
class StackingWatch final : public QAbstractNativeEventFilter {
  public:
    StackingWatch(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
        // Made when missing: its change must be recognised before any
        // window manager has ever run on this server.
        supported_ = internAtom(c, "_NET_SUPPORTED", true);
        // What we listen to is added to whatever the toolkit listens to.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr),
            &std::free);
        toolkitMask_ = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        readSupport();
        qApp->installNativeEventFilter(this);
    }
    ~StackingWatch() override {
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        switch (ev->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (pn->window != root_) break;
            if (pn->atom == supported_) supportChanged_ = true;
            if (pn->atom == stacking_ && stacking_ != XCB_ATOM_NONE) stale_ = true;
            break;
        }
        // Without a window manager: a child of the root changed place.
        case XCB_CONFIGURE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY:
            // The first member after the response fields is the window the
            // event was reported on: the root for a child's change.
            if (!managed_ && reinterpret_cast<const xcb_map_notify_event_t*>(ev)->event == root_)
                stale_ = true;
            break;
        default: break;
        }
        return false;
    }

    // Takes in a change of the window manager's support list, if one came.
    void refresh() {
        if (supportChanged_) readSupport();
    }

    // Whether the window is the topmost window now.
    bool onTop(xcb_window_t w) {
        refresh();
        // With a window manager, read again at least every few seconds too,
        // should a change ever go unannounced (another part of the toolkit
        // resetting the root's event mask, say).
        const std::uint64_t now = platform::clock().millisecondsSinceBoot();
        if (stale_ || (managed_ && now - readAt_ >= kTrustMs) || w != askedFor_) {
            askedFor_ = w;
            if (managed_) {
                order_ = stackingOrder(c_, root_);
                top_ = w;
            } else {
                order_ = rootChildren(c_, root_);
                top_ = rootChildHolding(c_, root_, w);
            }
            stale_ = false;
            readAt_ = now;
        }
        return !order_.empty() && order_.back() == top_;
    }
    // The window was raised: it is on top, unless the window manager
    // decides otherwise, which it then announces.
    void raised(xcb_window_t w) {
        if (managed_ || w != askedFor_) {
            stale_ = true;
            return;
        }
        std::erase(order_, top_);
        order_.push_back(top_);
        stale_ = false;
    }
    bool restacksThroughManager() const { return restack_ != XCB_ATOM_NONE; }
    xcb_atom_t restackAtom() const { return restack_; }
    bool serves(xcb_connection_t* c, const QCoreApplication* app) const {
        return c == c_ && app == app_;
    }

  private:
    void readSupport() {
        supportChanged_ = false;
        stale_ = true;
        forgetAbsentAtoms(c_);
        const std::vector<xcb_atom_t> supported = supportedAtoms(c_, root_, supported_);
        auto has = [&](xcb_atom_t a) {
            return a != XCB_ATOM_NONE &&
                   std::find(supported.begin(), supported.end(), a) != supported.end();
        };
        // A server where a window manager once ran keeps its atoms: only
        // what the one running now supports counts.
        constexpr xcb_atom_t none = XCB_ATOM_NONE;
        const xcb_atom_t stacking =
            supported.empty() ? none : atom(c_, "_NET_CLIENT_LIST_STACKING");
        const xcb_atom_t restack = supported.empty() ? none : atom(c_, "_NET_RESTACK_WINDOW");
        stacking_ = has(stacking) ? stacking : none;
        restack_ = has(restack) ? restack : none;
        managed_ = stacking_ != XCB_ATOM_NONE;
        // The root's children are watched only while they are the order:
        // under a window manager every move of any window would wake us.
        const uint32_t mask =
            toolkitMask_ | (managed_ ? 0u : uint32_t{XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY});
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t supported_ = XCB_ATOM_NONE;
    xcb_atom_t stacking_ = XCB_ATOM_NONE;
    xcb_atom_t restack_ = XCB_ATOM_NONE;
    bool managed_ = false; // a window manager keeps the stacking order
    uint32_t toolkitMask_ = 0;
    const QCoreApplication* app_ = QCoreApplication::instance();
    static constexpr std::uint64_t kTrustMs = 5000;
    std::vector<xcb_window_t> order_;
    xcb_window_t askedFor_ = XCB_NONE; // the window the order was read for
    xcb_window_t top_ = XCB_NONE;      // what stands for it in the order
    std::uint64_t readAt_ = 0;
    bool stale_ = true;
    bool supportChanged_ = false;
};

// Every entry below asks for it first: atoms remembered as missing are
// forgotten only while it listens for a window manager starting.
StackingWatch* stackingWatch(xcb_connection_t* c, xcb_window_t root) {
    static std::unique_ptr<StackingWatch> watch;
    if (!watch || !watch->serves(c, QCoreApplication::instance())) {
        watch.reset();
        watch = std::make_unique<StackingWatch>(c, root);
    }
    watch->refresh();
    return watch.get();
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
    stackingWatch(c, root);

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
    xcb_connection_t* c = connection();
    if (!c) {
        window->raise();
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    StackingWatch* watch = stackingWatch(c, screen->root);
    const auto ours = static_cast<xcb_window_t>(window->winId());
    if (watch->onTop(ours)) return;
    ++counts.raises;
    window->raise();
    watch->raised(ours);
    if (!watch->restacksThroughManager()) {
        xcb_flush(c);
        return;
    }
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = ours;
    ev.type = watch->restackAtom();
    ev.data.data32[0] = 2; // from a pager or task list: honoured without focus rules
    ev.data.data32[1] = XCB_NONE;
    ev.data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

X11Counts x11Counts() {
    return counts;
}

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

std::vector<std::uint32_t> cardinals(const PropertyReply& reply) {
    if (!reply || reply->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {v, v + xcb_get_property_value_length(reply.get()) / 4};
}

// The struts as last read, read again after the root announced a change
// of what they depend on: a frame placed every second costs nothing then.
class StrutWatch final : public QAbstractNativeEventFilter {
  public:
    StrutWatch(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
        // Made when missing, as a window manager or panel starting later
        // would make them: none is ever taken for absent.
        clientList_ = internAtom(c, "_NET_CLIENT_LIST", true);
        currentDesktop_ = internAtom(c, "_NET_CURRENT_DESKTOP", true);
        watched_ = {clientList_, currentDesktop_, internAtom(c, "_NET_WORKAREA", true)};
        partial_ = internAtom(c, "_NET_WM_STRUT_PARTIAL", true);
        full_ = internAtom(c, "_NET_WM_STRUT", true);
        desktop_ = internAtom(c, "_NET_WM_DESKTOP", true);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr),
            &std::free);
        const std::uint32_t mask =
            (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        qApp->installNativeEventFilter(this);
    }
    ~StrutWatch() override {
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
        const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        if (pn->window == root_ &&
            std::find(watched_.begin(), watched_.end(), pn->atom) != watched_.end())
            stale_ = true;
        return false;
    }

    bool serves(xcb_connection_t* c, const QCoreApplication* app) const {
        return c == c_ && app == app_;
    }

    const X11Struts& struts() {
        if (stale_) read();
        return struts_;
    }

  private:
    void read() {
        stale_ = false;
        ++counts.strutReads;
        struts_ = X11Struts{};
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        if (screen) {
            struts_.rootCx = screen->width_in_pixels;
            struts_.rootCy = screen->height_in_pixels;
        }
        const auto get = [&](xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                             std::uint32_t n) {
            return xcb_get_property(c_, 0, w, property, type, 0, n);
        };
        const auto reply = [&](xcb_get_property_cookie_t cookie) {
            return PropertyReply(xcb_get_property_reply(c_, cookie, nullptr), &std::free);
        };
        const auto clientsCookie = get(root_, clientList_, XCB_ATOM_WINDOW, 4096);
        const auto desktopCookie = get(root_, currentDesktop_, XCB_ATOM_CARDINAL, 1);
        const std::vector<std::uint32_t> clients = cardinals(reply(clientsCookie));
        const std::vector<std::uint32_t> current = cardinals(reply(desktopCookie));
        // Asked of every client at once, then answered in turn: one wait.
        struct Asked {
            xcb_get_property_cookie_t partial, full, desktop;
        };
        std::vector<Asked> asked;
        asked.reserve(clients.size());
        for (std::uint32_t w : clients)
            asked.push_back({get(w, partial_, XCB_ATOM_CARDINAL, 12),
                             get(w, full_, XCB_ATOM_CARDINAL, 4),
                             get(w, desktop_, XCB_ATOM_CARDINAL, 1)});
        constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
        for (const Asked& a : asked) {
            const std::vector<std::uint32_t> partial = cardinals(reply(a.partial));
            const std::vector<std::uint32_t> full = cardinals(reply(a.full));
            const std::vector<std::uint32_t> desktop = cardinals(reply(a.desktop));
            // A panel on another workspace leaves this one alone.
            if (!desktop.empty() && !current.empty() && desktop[0] != kAllDesktops &&
                desktop[0] != current[0])
                continue;
            PanelStrut s;
            if (partial.size() >= 12) {
                s = PanelStrut{partial[0], partial[1], partial[2],  partial[3],
                               partial[4], partial[5], partial[6],  partial[7],
                               partial[8], partial[9], partial[10], partial[11]};
            } else if (full.size() >= 4) {
                const long lastX = struts_.rootCx - 1, lastY = struts_.rootCy - 1;
                s = PanelStrut{full[0], full[1], full[2], full[3], 0, lastY,
                               0,       lastY,   0,       lastX,   0, lastX};
            } else {
                continue;
            }
            if (s.left || s.right || s.top || s.bottom) struts_.struts.push_back(s);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    const QCoreApplication* app_ = QCoreApplication::instance();
    xcb_atom_t clientList_ = XCB_ATOM_NONE, currentDesktop_ = XCB_ATOM_NONE;
    xcb_atom_t partial_ = XCB_ATOM_NONE, full_ = XCB_ATOM_NONE, desktop_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> watched_;
    X11Struts struts_;
    bool stale_ = true;
};

} // namespace

std::optional<X11Struts> x11PanelStruts() {
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;
    static std::unique_ptr<StrutWatch> watch;
    if (!watch || !watch->serves(c, QCoreApplication::instance()))
        watch = std::make_unique<StrutWatch>(c, screen->root);
    return watch->struts();
}

namespace {

// Docks and the desktop itself never take the activation.
bool takesActivation(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t desktop = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    auto cookie = xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 16);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return true;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (types[i] == dock || types[i] == desktop) return false;
    return true;
}

} // namespace

void x11ActivateAnotherWindow(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const xcb_window_t root = screen->root;
    const auto ours = static_cast<xcb_window_t>(window->winId());
    stackingWatch(c, root);
    const std::vector<xcb_window_t> order = stackingOrder(c, root);
    auto at = std::find(order.begin(), order.end(), ours);
    xcb_window_t next = XCB_NONE;
    if (at != order.end()) {
        for (auto it = std::make_reverse_iterator(at); it != order.rend(); ++it) {
            Box b;
            if (screenBox(c, root, *it, b) && takesActivation(c, *it)) {
                next = *it;
                break;
            }
        }
    }
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    if (next != XCB_NONE && active != XCB_ATOM_NONE) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = next;
        ev.type = active;
        ev.data.data32[0] = 2; // as a task list asks: honoured without focus rules
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

} // namespace platform::pm
