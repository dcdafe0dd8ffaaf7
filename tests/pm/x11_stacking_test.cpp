// The X helper on a real X server (run by tests/e2e/x11_stacking.sh on an
// Xvfb of its own, without a window manager at first): a window kept on
// top costs no round trip while it is on top, an atom the server lacks is
// asked for once, a window manager starting is noticed through
// _NET_SUPPORTED alone, a frame's keeping is written on its window, and the
// panels' struts are read again only when the client list changed.
#include "platform/pm/qt_wm_hints.h"
#include "platform/pm/qt_x11.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::pm::raiseWithoutActivating;
using platform::pm::x11Counts;

// The first call builds the application and later calls return the same object. It is never
// deleted, so it lasts until the process ends, across all the tests.
QApplication& app() {
    // QApplication takes argc by reference and requires it and argv to stay valid for its whole
    // life, hence the statics.
    static int argc = 1;
    static char name[] = "x11_stacking_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Must come before the constructor, which picks the platform plugin. The 1 overrides a
        // value already in the environment: connection() needs the X11 native interface, which
        // other plugins do not offer.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return new QApplication(argc, argv);
    }();
    return *a;
}

// Runs the event loop until done() holds or ms milliseconds have passed. The condition is tested
// before the clock, so one that already holds succeeds at once. It only returns the outcome; the
// caller has to assert it.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so without this pause the loop
        // would spin at full load.
        usleep(5000);
    }
    return true;
}

// Lets the server answer and the events arrive.
void settle() {
    QElapsedTimer t;
    t.start();
    // A fixed wait, because the callers often check that nothing happened, and that leaves no
    // condition to wait for.
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// This is Qt's own connection: Qt closes it, and the tests must not disconnect it.
xcb_connection_t* connection() {
    return app().nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The iterator starts at the first screen and is not advanced, so this is the root of screen 0.
xcb_window_t root() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// The root's mapped children, bottom to top, as the server stacks them.
xcb_window_t topMappedChild() {
    xcb_connection_t* c = connection();
    // xcb hands out replies allocated with malloc, which the caller must release with free; the
    // same pattern returns in each query below.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr), &std::free);
    xcb_window_t top = XCB_NONE;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr),
            &std::free);
        // No break here: children come bottom to top, so the last viewable one wins. With A
        // viewable, B viewable and C unmapped the result is B. A window destroyed since the tree
        // was read gives a null reply and is passed over.
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) top = ids[i];
    }
    return top;
}

// Strips are 120 wide on the same rows, so x decides whether two overlap: 10 covers columns 10 to
// 129 and 60 covers 60 to 179, which puts the second partly over the first.
std::unique_ptr<QWidget> shownStrip(int x) {
    auto w = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setGeometry(x, 10, 120, 20);
    w->show();
    EXPECT_TRUE(waitUntil([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    return w;
}

bool windowManagerRunning() {
    xcb_connection_t* c = connection();
    // The 1 asks only for an existing atom, so probing does not create it. 24 is the length of the
    // name without its terminating zero.
    auto cookie = xcb_intern_atom(c, 1, 24, "_NET_SUPPORTING_WM_CHECK");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> a(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    if (!a || a->atom == XCB_ATOM_NONE) return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root(), a->atom, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // The request limits the value to one 32-bit unit, while the length in the reply is in bytes,
    // so a single window id gives 4. A missing property or one of another type gives 0.
    if (!p || xcb_get_property_value_length(p.get()) != 4) return false;
    // A window manager that ended may leave the property naming its window.
    const auto check = *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> w(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, check), nullptr),
        &std::free);
    return w != nullptr;
}

TEST(X11Stacking, WithoutWindowManagerATopWindowCostsNoRoundTrip) {
    app();
    ASSERT_FALSE(windowManagerRunning()) << "run on a server without a window manager";
    auto strip = shownStrip(10);
    raiseWithoutActivating(strip.get()); // learns the order
    settle();
    raiseWithoutActivating(strip.get());
    // The baseline is taken after the warm-up calls, so what they cost is not counted against the
    // five calls below.
    const auto before = x11Counts();
    for (int i = 0; i < 5; ++i) {
        raiseWithoutActivating(strip.get());
        settle();
    }
    const auto after = x11Counts();
    EXPECT_EQ(after.atomRequests, before.atomRequests) << "absent atoms were asked for again";
    EXPECT_EQ(after.stackingReads, before.stackingReads);
    EXPECT_EQ(after.supportReads, before.supportReads);
    EXPECT_EQ(after.raises, before.raises);
    EXPECT_EQ(topMappedChild(), static_cast<xcb_window_t>(strip->winId()));

    // Another window comes up over it: raised once, then quiet again.
    auto other = shownStrip(60);
    settle();
    // Makes sure the strip really is covered; otherwise the raise below would have nothing to do
    // and the count would prove nothing.
    ASSERT_EQ(topMappedChild(), static_cast<xcb_window_t>(other->winId()));
    raiseWithoutActivating(strip.get());
    settle();
    EXPECT_EQ(topMappedChild(), static_cast<xcb_window_t>(strip->winId()));
    EXPECT_EQ(x11Counts().raises, after.raises + 1);
    raiseWithoutActivating(strip.get()); // reads the order its own raise changed
    settle();
    const auto quiet = x11Counts();
    for (int i = 0; i < 3; ++i) {
        raiseWithoutActivating(strip.get());
        settle();
    }
    EXPECT_EQ(x11Counts().raises, quiet.raises);
    EXPECT_EQ(x11Counts().stackingReads, quiet.stackingReads);
    EXPECT_EQ(x11Counts().atomRequests, quiet.atomRequests);
}

// Unlike the probe in windowManagerRunning, the 0 here creates a missing atom, which then stays
// known to the server until it resets.
xcb_atom_t atomNamed(const char* name) {
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> a(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return a ? a->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads at most 64 items of 32 bits. A missing property has format 0 and gives an empty vector,
// just as one that exists without items does.
std::vector<std::uint32_t> property(xcb_window_t w, const char* name) {
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atomNamed(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr),
        &std::free);
    if (!p || p->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p.get()));
    // The length is in bytes and xcb packs format 32 as four bytes an item: 12 strut values arrive
    // as 48 bytes, and 48 / 4 = 12.
    return {v, v + xcb_get_property_value_length(p.get()) / 4};
}

bool hasState(xcb_window_t w, const char* state) {
    const std::vector<std::uint32_t> states = property(w, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), atomNamed(state)) != states.end();
}

// Without a window manager the window's own properties say it all.
TEST(X11Stacking, AFramesKeepingIsWrittenOnItsWindow) {
    app();
    ASSERT_FALSE(windowManagerRunning());
    auto strip = shownStrip(200);
    const auto w = static_cast<xcb_window_t>(strip->winId());
    platform::pm::x11SetKeeping(strip.get(), platform::pm::FrameKeeping{true, true});
    EXPECT_TRUE(hasState(w, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(hasState(w, "_NET_WM_STATE_STICKY"));
    // 0xFFFFFFFF is the value the window manager specification gives for a window on all desktops.
    EXPECT_EQ(property(w, "_NET_WM_DESKTOP"), (std::vector<std::uint32_t>{0xFFFFFFFF}));
    // Only the first flag changes, so the sticky state must survive the rewrite of the state list.
    platform::pm::x11SetKeeping(strip.get(), platform::pm::FrameKeeping{false, true});
    EXPECT_FALSE(hasState(w, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(hasState(w, "_NET_WM_STATE_STICKY"));
    platform::pm::x11SetKeeping(strip.get(), platform::pm::FrameKeeping{});
    EXPECT_FALSE(hasState(w, "_NET_WM_STATE_STICKY"));
    EXPECT_TRUE(property(w, "_NET_WM_DESKTOP").empty()) << "left to the window manager";
}

// A stand-in for a window manager's client list: a panel keeping the
// bottom 30 rows of the screen's left half.
TEST(X11Stacking, ThePanelsStrutsAreReadAgainOnlyAfterTheClientListChanged) {
    app();
    ASSERT_FALSE(windowManagerRunning());
    xcb_connection_t* c = connection();
    auto panel = shownStrip(300);
    const auto p = static_cast<xcb_window_t>(panel->winId());
    // The order is left, right, top, bottom, then a start and end pair for each side. Index 3 is
    // the bottom height of 30, and the last pair, 0 and 511, is its column range, both ends
    // included.
    const std::uint32_t strut[12] = {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 511};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, p, atomNamed("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // Sent after the strut, and the server handles one connection's requests in order, so the
    // strut is in place when the list change is announced.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root(), atomNamed("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 1, &p);
    xcb_flush(c);
    settle();
    auto read = platform::pm::x11PanelStruts();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->struts.size(), 1u);
    EXPECT_EQ(read->struts[0].bottom, 30);
    EXPECT_EQ(read->struts[0].bottomX1, 511);
    const unsigned long reads = x11Counts().strutReads;
    for (int i = 0; i < 3; ++i)
        platform::pm::x11PanelStruts();
    EXPECT_EQ(x11Counts().strutReads, reads) << "read again with nothing changed";

    // The panel goes from the list.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root(), atomNamed("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 0, nullptr);
    // xcb only queues requests; the flush sends them, so that the change can come back as an
    // event.
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([] { return platform::pm::x11PanelStruts()->struts.empty(); }));
    // The wait above may have called x11PanelStruts many times, yet only the changed list may cost
    // a read, so the count grows by exactly one.
    EXPECT_EQ(x11Counts().strutReads, reads + 1);
    // The list hangs on the root window and would outlast the panel, so it is removed for the
    // tests that follow.
    xcb_delete_property(c, root(), atomNamed("_NET_CLIENT_LIST"));
    xcb_flush(c);
}

TEST(X11Stacking, AWindowManagerStartingIsNoticedThroughItsSupportList) {
    app();
    if (system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "openbox is missing";
    ASSERT_FALSE(windowManagerRunning());
    auto strip = shownStrip(10);
    raiseWithoutActivating(strip.get());
    settle();
    const auto unmanaged = x11Counts();

    const pid_t wm = fork();
    if (wm == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers inherited from the parent,
        // whose X connection this child shares.
        _exit(127);
    }
    ASSERT_TRUE(waitUntil(windowManagerRunning)) << "openbox did not start";
    settle();
    raiseWithoutActivating(strip.get());
    settle();
    const auto managed = x11Counts();
    EXPECT_EQ(managed.supportReads, unmanaged.supportReads + 1);
    // The stacking atoms the window manager made are asked for now, once.
    EXPECT_GT(managed.atomRequests, unmanaged.atomRequests);
    for (int i = 0; i < 3; ++i) {
        raiseWithoutActivating(strip.get());
        settle();
    }
    EXPECT_EQ(x11Counts().atomRequests, managed.atomRequests);
    EXPECT_EQ(x11Counts().supportReads, managed.supportReads);

    // It ends: the order is the root's children again, the atoms stay known.
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
    // The process is already reaped, but the server drops its windows on its own time, so the
    // check window may outlive it briefly.
    ASSERT_TRUE(waitUntil([] { return !windowManagerRunning(); }));
    settle();
    raiseWithoutActivating(strip.get());
    settle();
    const auto ended = x11Counts();
    EXPECT_GE(ended.supportReads, managed.supportReads + 1);
    for (int i = 0; i < 3; ++i) {
        raiseWithoutActivating(strip.get());
        settle();
    }
    EXPECT_EQ(x11Counts().atomRequests, ended.atomRequests);
    EXPECT_EQ(x11Counts().supportReads, ended.supportReads);
    // The strip's own id can be compared with a child of the root because no window manager frame
    // is around it any more.
    EXPECT_EQ(topMappedChild(), static_cast<xcb_window_t>(strip->winId()));
}

} // namespace
