#include "platform/pm/qt_switch_list.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>

// Xlib comes last: its macros (None, Bool, Status) would trip Qt's headers.
// Only the X-Resource query needs it.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace platform::pm {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct X11 {
    xcb_connection_t* c = nullptr;
    Display* display = nullptr; // the toolkit's Xlib display on the same connection, if it has one
    xcb_window_t root = XCB_WINDOW_NONE;
};

X11 x11() {
    X11 x;
    if (!qApp) return x;
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection()) return x;
    x.c = native->connection();
    x.display = native->display();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    if (screen) x.root = screen->root;
    return x;
}

// Atoms never change for a connection: each is asked for once.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    static xcb_connection_t* cachedFor = nullptr;
    static std::map<std::string, xcb_atom_t> cache;
    if (cachedFor != c) {
        cache.clear();
        cachedFor = c;
    }
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    cache.emplace(name, a);
    return a;
}

struct Property {
    bool answered = false; // false: no such window (any more)
    xcb_atom_t type = XCB_ATOM_NONE;
    int format = 0;
    std::string bytes;
};

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                              xcb_atom_t type, uint32_t longs) {
    return xcb_get_property(c, 0, w, property, type, 0, longs);
}

Property take(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    Property p;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, &error), &std::free);
    std::free(error);
    p.answered = r != nullptr;
    if (!r || r->type == XCB_ATOM_NONE) return p;
    p.type = r->type;
    p.format = r->format;
    // The value's length is in bytes, whatever the format.
    const auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    p.bytes.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    return p;
}

std::vector<uint32_t> words(const Property& p) {
    std::vector<uint32_t> out;
    if (p.format != 32) return out;
    out.resize(p.bytes.size() / 4);
    std::memcpy(out.data(), p.bytes.data(), out.size() * 4);
    return out;
}

// A window manager names its own check window on the root, and the window
// names itself: a leftover property of one that ended does not count.
bool windowManagerRunning(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    const auto onRoot = words(take(c, ask(c, root, check, XCB_ATOM_WINDOW, 1)));
    if (onRoot.empty()) return false;
    const auto onItself = words(take(c, ask(c, onRoot[0], check, XCB_ATOM_WINDOW, 1)));
    return !onItself.empty() && onItself[0] == onRoot[0];
}

std::optional<std::vector<xcb_window_t>> clientList(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    if (list == XCB_ATOM_NONE) return std::nullopt;
    const Property p = take(c, ask(c, root, list, XCB_ATOM_WINDOW, 65536));
    if (p.type == XCB_ATOM_NONE) return std::nullopt;
    const auto ids = words(p);
    return std::vector<xcb_window_t>(ids.begin(), ids.end());
}

std::string withoutTrailingNuls(std::string s) {
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
            out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    }
    return out;
}

// _NET_WM_NAME is UTF-8; WM_NAME is Latin-1 (STRING), UTF-8, or compound
// text, which without escape sequences is Latin-1 too (with them, only its
// ASCII is kept; the rest shows as '?').
std::string titleOf(xcb_connection_t* c, const Property& netName, const Property& name) {
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t compound = atom(c, "COMPOUND_TEXT");
    if (netName.type == utf8 && !netName.bytes.empty()) return withoutTrailingNuls(netName.bytes);
    const std::string bytes = withoutTrailingNuls(name.bytes);
    if (name.type == utf8) return bytes;
    if (name.type == compound && bytes.find('\x1b') != std::string::npos) {
        std::string ascii;
        for (char ch : bytes)
            ascii.push_back(static_cast<unsigned char>(ch) < 0x80 && ch != '\x1b' ? ch : '?');
        return ascii;
    }
    return latin1ToUtf8(bytes);
}

// WM_CLIENT_MACHINE against our host name, long or short form.
bool thisHost(const Property& machine) {
    const std::string theirs = withoutTrailingNuls(machine.bytes);
    char buf[256] = {};
    if (theirs.empty() || gethostname(buf, sizeof buf - 1) != 0) return false;
    const std::string ours = buf;
    if (theirs == ours) return true;
    const auto shortName = [](const std::string& s) { return s.substr(0, s.find('.')); };
    return shortName(theirs) == shortName(ours) &&
           (theirs.find('.') == std::string::npos || ours.find('.') == std::string::npos);
}

bool hasAtom(const Property& p, xcb_atom_t a) {
    for (uint32_t w : words(p))
        if (w == a) return true;
    return false;
}

// The processes the X server knows behind the windows' clients (from the
// connections' peer credentials), by window. Taken only when the server
// tells this program its own process id: then it runs on this machine and
// sees processes as we do (no other pid namespace, no forwarded display).
// Where it knows, it is believed over _NET_WM_PID, which any client may set
// to any number (a sandboxed one sets its own namespace's).
// The X-Resource library, loaded the first time the task list is asked
// for: most runs never ask, and it would map itself and Xlib's extension
// library into every one.
struct XResCalls {
    decltype(&XResQueryExtension) queryExtension = nullptr;
    decltype(&XResQueryVersion) queryVersion = nullptr;
    decltype(&XResQueryClientIds) queryClientIds = nullptr;
    decltype(&XResGetClientIdType) clientIdType = nullptr;
    decltype(&XResGetClientPid) clientPid = nullptr;
    decltype(&XResClientIdsDestroy) destroy = nullptr;
};

const XResCalls* xres() {
    static const XResCalls* loaded = []() -> const XResCalls* {
        void* lib = dlopen("libXRes.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static XResCalls calls;
        const auto take = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        if (take(calls.queryExtension, "XResQueryExtension") &&
            take(calls.queryVersion, "XResQueryVersion") &&
            take(calls.queryClientIds, "XResQueryClientIds") &&
            take(calls.clientIdType, "XResGetClientIdType") &&
            take(calls.clientPid, "XResGetClientPid") &&
            take(calls.destroy, "XResClientIdsDestroy"))
            return &calls;
        return nullptr;
    }();
    return loaded;
}

std::map<xcb_window_t, ULONG> serverKnownPids(const X11& x,
                                              const std::vector<xcb_window_t>& windows) {
    std::map<xcb_window_t, ULONG> out;
    if (!x.display || windows.empty()) return out;
    const XResCalls* res = xres();
    if (!res) return out;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!res->queryExtension(x.display, &eventBase, &errorBase)) return out;
    if (!res->queryVersion(x.display, &major, &minor) || major < 1 || (major == 1 && minor < 2))
        return out;
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    const uint32_t idMask = setup->resource_id_mask;
    const uint32_t ourClient = setup->resource_id_base & ~idMask;
    std::vector<XResClientIdSpec> specs;
    specs.push_back(XResClientIdSpec{ourClient, XRES_CLIENT_ID_PID_MASK});
    for (xcb_window_t w : windows)
        specs.push_back(XResClientIdSpec{w, XRES_CLIENT_ID_PID_MASK});
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (res->queryClientIds(x.display, static_cast<long>(specs.size()), specs.data(), &count,
                            &values) != Success)
        return out;
    std::map<uint32_t, ULONG> byClient;
    for (long i = 0; i < count; ++i) {
        if (res->clientIdType(&values[i]) != XRES_CLIENT_ID_PID) continue;
        const pid_t pid = res->clientPid(&values[i]);
        if (pid > 0)
            byClient[static_cast<uint32_t>(values[i].spec.client) & ~idMask] =
                static_cast<ULONG>(pid);
    }
    res->destroy(count, values);
    auto self = byClient.find(ourClient);
    if (self == byClient.end() || self->second != static_cast<ULONG>(getpid())) return out;
    for (xcb_window_t w : windows)
        if (auto it = byClient.find(w & ~idMask); it != byClient.end()) out[w] = it->second;
    return out;
}

} // namespace

std::optional<std::vector<DesktopTask>> x11TaskList() {
    const X11 x = x11();
    if (!x.c || x.root == XCB_WINDOW_NONE || !windowManagerRunning(x.c, x.root))
        return std::nullopt;
    const auto windows = clientList(x.c, x.root);
    if (!windows) return std::nullopt;

    const xcb_atom_t netName = atom(x.c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(x.c, "UTF8_STRING");
    const xcb_atom_t netPid = atom(x.c, "_NET_WM_PID");
    const xcb_atom_t netState = atom(x.c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(x.c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t netType = atom(x.c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atom(x.c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t desktop = atom(x.c, "_NET_WM_WINDOW_TYPE_DESKTOP");

    // Every question is sent before the first answer is awaited.
    struct Asked {
        xcb_get_property_cookie_t netName, name, pid, machine, state, type;
    };
    std::vector<Asked> asked;
    asked.reserve(windows->size());
    for (xcb_window_t w : *windows)
        asked.push_back(Asked{
            ask(x.c, w, netName, utf8, 1024),
            ask(x.c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024),
            ask(x.c, w, netPid, XCB_ATOM_CARDINAL, 1),
            ask(x.c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 64),
            ask(x.c, w, netState, XCB_ATOM_ATOM, 64), ask(x.c, w, netType, XCB_ATOM_ATOM, 64)});

    const auto known = serverKnownPids(x, *windows);
    std::vector<DesktopTask> tasks;
    for (std::size_t i = 0; i < windows->size(); ++i) {
        const Asked& a = asked[i];
        const Property netNameValue = take(x.c, a.netName);
        const Property nameValue = take(x.c, a.name);
        const auto pid = words(take(x.c, a.pid));
        const Property machine = take(x.c, a.machine);
        const Property state = take(x.c, a.state);
        const Property type = take(x.c, a.type);
        if (!nameValue.answered) continue; // it went while it was asked about
        DesktopTask t;
        t.window = (*windows)[i];
        t.title = titleOf(x.c, netNameValue, nameValue);
        if (auto it = known.find((*windows)[i]); it != known.end()) {
            t.pid = it->second;
        } else if (!pid.empty() && pid[0] != 0 && thisHost(machine)) {
            // Set by the client itself: a process of its own machine.
            t.pid = pid[0];
        }
        t.listed = !hasAtom(state, skipTaskbar) && !hasAtom(type, dock) && !hasAtom(type, desktop);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

bool x11ActivateTask(std::uint64_t window, const QWidget* requestor) {
    const X11 x = x11();
    if (!x.c || x.root == XCB_WINDOW_NONE) return false;
    const auto windows = clientList(x.c, x.root);
    if (!windows) return false;
    bool listed = false;
    for (xcb_window_t w : *windows)
        listed |= w == window;
    const xcb_atom_t active = atom(x.c, "_NET_ACTIVE_WINDOW");
    if (!listed || active == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(window);
    ev.type = active;
    ev.data.data32[0] = 2; // from a task list: honoured whatever the focus rules say
    ev.data.data32[1] = XCB_CURRENT_TIME;
    ev.data.data32[2] = requestor ? static_cast<uint32_t>(requestor->internalWinId())
                                  : static_cast<uint32_t>(XCB_WINDOW_NONE);
    xcb_send_event(x.c, 0, x.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(x.c);
    return true;
}

} // namespace platform::pm
