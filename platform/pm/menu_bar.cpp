// A frame's menu bar while the user is in it: which of its submenus are
// open, the notices when they open and close, and what a choice sends. The
// drivers show the bar (menuBarSet, menuBarChanged) and report the user's
// actions here, so that both behave alike.
#include "platform/pm/core_state.h"

#include "platform/pm/menu.h"

#include <algorithm>

namespace platform::pm {
namespace {

struct Session {
    HWND frame = 0;
    HWND bar = 0;
    std::vector<HWND> open; // outermost first
};

std::optional<Session>& session() {
    static std::optional<Session> s;
    return s;
}

// The menu bar `menu` is, or lies in; 0 when it is in no frame's bar.
HWND barOf(HWND menu) {
    Window* w = findWindow(menu);
    if (!w || !isMenuWindow(menu)) return NULLHANDLE;
    while (w && isMenuWindow(w->parent))
        w = findWindow(w->parent);
    if (!w || w->id != FID_MENU) return NULLHANDLE;
    const Window* frame = findWindow(w->parent);
    return frame && frame->isFrame ? w->hwnd : NULLHANDLE;
}

void tellFrame(HWND frame, ULONG msg, HWND menu) {
    Window* f = findWindow(frame);
    if (!f || f->destroying) return;
    WinSendMsg(frame, msg, MPFROM2SHORT(menuIdOf(menu), 0), MPFROMHWND(menu));
}

void closeSubmenusFrom(std::size_t first) {
    auto& s = session();
    while (s && s->open.size() > first) {
        const HWND sub = s->open.back();
        s->open.pop_back();
        tellFrame(s->frame, WM_MENUEND, sub);
    }
}

// Everything open closes, then the bar's own end; with tellDriver the
// driver closes what it shows.
void endSession(bool tellDriver) {
    auto& s = session();
    if (!s) return;
    const Session closing = *s;
    // Cleared first: the client may act on WM_MENUEND.
    s.reset();
    if (tellDriver && state().driver) state().driver->menuBarClosed(closing.frame);
    for (auto it = closing.open.rbegin(); it != closing.open.rend(); ++it)
        if (findWindow(*it)) tellFrame(closing.frame, WM_MENUEND, *it);
    if (findWindow(closing.bar)) tellFrame(closing.frame, WM_MENUEND, closing.bar);
}

} // namespace

void menuBarMenuChanged(HWND menu) {
    const HWND bar = barOf(menu);
    if (!bar || !state().driver) return;
    const HWND frame = WinQueryWindow(bar, QW_PARENT);
    if (Window* f = findWindow(frame); f && f->parent == HWND_DESKTOP && !f->destroying)
        state().driver->menuBarChanged(frame, menu);
}

void menuBarMenuGone(HWND menu) {
    auto& s = session();
    if (!s) return;
    if (s->bar == menu || s->frame == menu) {
        const HWND frame = s->frame;
        s.reset();
        if (Window* f = findWindow(frame); f && !f->destroying && state().driver)
            state().driver->menuBarClosed(frame);
        return;
    }
    std::erase(s->open, menu);
}

void driverMenuBarOpening(HWND submenu) {
    const HWND bar = barOf(submenu);
    if (!bar || submenu == bar) return;
    const HWND frame = WinQueryWindow(bar, QW_PARENT);
    auto& s = session();
    if (s && s->bar != bar) endSession(true);
    if (!s) {
        s = Session{frame, bar, {}};
        tellFrame(frame, WM_INITMENU, bar);
        if (!s || s->bar != bar) return;
    }
    auto& open = s->open;
    if (std::find(open.begin(), open.end(), submenu) != open.end()) return;
    // A submenu opening beside another closes that one and what it opened.
    const HWND parent = WinQueryWindow(submenu, QW_PARENT);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i] == parent) keep = i + 1;
    closeSubmenusFrom(keep);
    if (!s) return;
    s->open.push_back(submenu);
    tellFrame(frame, WM_INITMENU, submenu);
}

void driverMenuBarClosing(HWND submenu) {
    auto& s = session();
    if (!s) return;
    auto it = std::find(s->open.begin(), s->open.end(), submenu);
    if (it == s->open.end()) return;
    closeSubmenusFrom(static_cast<std::size_t>(it - s->open.begin()));
}

void driverMenuBarChose(HWND menu, USHORT id) {
    const HWND bar = barOf(menu);
    if (!bar) return;
    auto choice = menuChoiceFor(bar, id);
    if (!choice) return;
    const HWND frame = WinQueryWindow(bar, QW_PARENT);
    // The frame hears that the menu closed before the command arrives.
    if (session() && session()->bar == bar)
        endSession(true);
    else if (state().driver)
        state().driver->menuBarClosed(frame);
    WinPostMsg(frame, choice->msg, choice->mp1, choice->mp2);
}

void driverMenuBarDismissed(HWND frame) {
    if (session() && session()->frame == frame) endSession(false);
}

std::vector<HWND> openMenuBarSubmenus(HWND frame) {
    const auto& s = session();
    return s && s->frame == frame ? s->open : std::vector<HWND>{};
}

} // namespace platform::pm
