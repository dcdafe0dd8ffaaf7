// Standard frames: the frame controls the creation flags ask for (system
// menu, title bar, min/max buttons, menu bar, scroll bars), where they and
// the client go, frame and client rectangles, minimized and maximized
// frames, and the desktop's default place for a new window.
#include "platform/pm/core_state.h"

#include "platform/pm/menu.h"
#include "platform/pm/scrollbar.h"

#include <algorithm>
#include <map>

namespace platform::pm {
namespace {

// The platform's names for the title bar's and the buttons' classes.
constexpr const char* kTitleBarClass = "#9";
constexpr const char* kMinMaxClass = "#13";

// Cascading new windows from the work area's top left corner.
constexpr LONG kCascadeStep = 24;
// A floor for the suggested size, itself capped by the work area: in one 400 wide, two thirds is
// 266 and becomes 320, while in one 300 wide the window gets 300.
constexpr LONG kMinTaskCx = 320;
constexpr LONG kMinTaskCy = 200;

// Tested from the widest border down, so when several border flags are set the widest one counts:
// FCF_SIZEBORDER with FCF_BORDER gives 4.
LONG borderWidth(ULONG frameFlags) {
    if (frameFlags & FCF_SIZEBORDER) return 4;
    if (frameFlags & FCF_DLGBORDER) return 3;
    if (frameFlags & FCF_BORDER) return 1;
    return 0;
}

// Shared by the title bar and min/max classes. It adds nothing to the default handling: these
// windows matter here for the id, rectangle and text that layoutFrameControls and setFrameTitle
// keep in them.
MRESULT frameControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The menu bar as the driver was last told of it, per frame.
struct ShownBar {
    // 0 means no menu bar. Such a value is not stored: tellMenuBar erases the frame's entry
    // instead.
    HWND menu = 0;
    RECTL rect;
};
// Keyed by frame handle. windowGone drops the entry, so no later frame is compared with what was
// shown for one that is gone.
std::map<HWND, ShownBar>& shownBars() {
    static std::map<HWND, ShownBar> table;
    return table;
}

// Builds the menu from the creation flags. With only FCF_MINBUTTON it holds Restore, Minimize, a
// separator and Close; with neither button it holds Close alone, since the separator needs
// something above it.
MenuTemplate systemMenuFor(ULONG flags) {
    const auto item = [](USHORT id, const char* text) {
        return MenuTemplateItem{id, MIS_TEXT | MIS_SYSCOMMAND, 0, text, {}};
    };
    MenuTemplate menu;
    if (flags & FCF_MINMAX) menu.items.push_back(item(SC_RESTORE, "~Restore"));
    if (flags & FCF_MINBUTTON) menu.items.push_back(item(SC_MINIMIZE, "Mi~nimize"));
    if (flags & FCF_MAXBUTTON) menu.items.push_back(item(SC_MAXIMIZE, "Ma~ximize"));
    if (!menu.items.empty()) menu.items.push_back(MenuTemplateItem{0, MIS_SEPARATOR, 0, "", {}});
    menu.items.push_back(item(SC_CLOSE, "~Close\tAlt+F4"));
    return menu;
}

// Skips children that are being destroyed, so a layout run while a control goes away already
// closes the gap it leaves. Null means there is no such control, which place() accepts.
Window* childWithId(const Window& frame, ULONG id) {
    for (HWND c : frame.children)
        if (Window* w = findWindow(c); w && w->id == id && !w->destroying) return w;
    return nullptr;
}

// The frame's controls and their bands, counted from the frame's edges.
struct Bands {
    // A band of 0 stands for an absent control, so the layout can add and subtract all of them
    // without special cases.
    LONG border = 0, title = 0, menu = 0, vscroll = 0, hscroll = 0;
};

// Border and title come from the creation flags, but the menu bar and scroll bars count only while
// their windows exist. That is why losing one of them calls for a new layout.
Bands bandsOf(const Window& frame) {
    Bands b;
    b.border = borderWidth(frame.frameFlags);
    if (frame.frameFlags & FCF_TITLEBAR) b.title = kTitleBarHeight;
    const Window* menu = childWithId(frame, FID_MENU);
    // The id alone is not enough: a child with FID_MENU takes a band only when it really is a menu
    // window.
    const bool hasMenu = menu && isMenuWindow(menu->hwnd);
    const bool hasVScroll = childWithId(frame, FID_VERTSCROLL) != nullptr;
    const bool hasHScroll = childWithId(frame, FID_HORZSCROLL) != nullptr;
    // Only a frame with one of these asks the desktop: measuring them
    // builds a menu bar and the style's icons, which the strip never needs.
    if (!hasMenu && !hasVScroll && !hasHScroll) return b;
    const FrameMetrics m = currentDriver().frameMetrics();
    if (hasMenu) b.menu = m.menuBarHeight;
    if (hasVScroll) b.vscroll = m.verticalScrollBarWidth;
    if (hasHScroll) b.hscroll = m.horizontalScrollBarHeight;
    return b;
}

// Writes the rectangle straight into the window and sends no message; a caller that owes a WM_SIZE
// sends it itself. Sizes are held at 0 because a tiny frame yields negative ones: 6 wide with a
// border of 4 leaves 2 - 4 = -2.
void place(Window* w, LONG x, LONG y, LONG cx, LONG cy) {
    if (!w) return;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(0, cx);
    w->cy = std::max<LONG>(0, cy);
}

// Reports the bar to the driver only when its window or rectangle differs from the last report,
// because every layout ends here. Only live frames directly on the desktop are reported.
void tellMenuBar(const Window& frame, const Window* menu) {
    if (frame.parent != HWND_DESKTOP || frame.destroying) return;
    ShownBar now;
    if (menu && isMenuWindow(menu->hwnd)) {
        now.menu = menu->hwnd;
        now.rect = RECTL{menu->x, menu->y, menu->x + menu->cx, menu->y + menu->cy};
    }
    auto it = shownBars().find(frame.hwnd);
    // A frame without an entry compares as having no bar, so one that never had a menu causes no
    // report.
    const ShownBar before = it == shownBars().end() ? ShownBar{} : it->second;
    if (before.menu == now.menu && before.rect == now.rect) return;
    // The table is updated before the driver is called, so a layout entered from within that call
    // compares against the new value and does not report it again.
    if (now.menu)
        shownBars()[frame.hwnd] = now;
    else
        shownBars().erase(frame.hwnd);
    currentDriver().menuBarSet(frame.hwnd, now.menu, now.rect);
}

} // namespace

// Creates the controls with empty rectangles; layoutFrameControls gives them their places later.
// The frame must already exist, and its flags decide which controls it gets.
void createFrameControls(HWND frame, ULONG flags, HMODULE hmod, ULONG idResources) {
    State& s = state();
    for (const char* cls : {kTitleBarClass, kMinMaxClass})
        if (!s.classes.count(cls)) WinRegisterClass(1, cls, frameControlProc, 0, 0);
    Window* fw = findWindow(frame);
    if (!fw) return;
    // A copy, because fw is not relied on once the creation of child windows has begun.
    const std::string title = fw->text;
    // In the order they lie over each other, the client last.
    if (flags & FCF_SYSMENU) createMenuFromTemplate(frame, systemMenuFor(flags), FID_SYSMENU);
    if (flags & FCF_TITLEBAR)
        WinCreateWindow(frame, kTitleBarClass, title.c_str(), WS_VISIBLE, 0, 0, 0, 0, frame,
                        HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
    // One control serves both buttons, so either flag creates it; the layout sets its width by how
    // many are present.
    if (flags & FCF_MINMAX)
        WinCreateWindow(frame, kMinMaxClass, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                        FID_MINMAX, nullptr, nullptr);
    // A missing menu leaves the frame without a menu bar.
    if (flags & FCF_MENU) WinLoadMenu(frame, hmod, idResources);
    if (flags & FCF_VERTSCROLL)
        WinCreateWindow(frame, WC_SCROLLBAR, nullptr, SBS_VERT | WS_VISIBLE, 0, 0, 0, 0, frame,
                        HWND_TOP, FID_VERTSCROLL, nullptr, nullptr);
    if (flags & FCF_HORZSCROLL)
        WinCreateWindow(frame, WC_SCROLLBAR, nullptr, SBS_HORZ | WS_VISIBLE, 0, 0, 0, 0, frame,
                        HWND_TOP, FID_HORZSCROLL, nullptr, nullptr);
}

// Works inwards from the frame's edges, with y growing upwards. For a 400 by 300 frame with a
// border of 4, a title band of 20 and a menu bar of 22, top is 276, clientTop is 254, and the
// client lies at (4, 4), 392 by 250.
void layoutFrameControls(Window& frame) {
    if (!frame.isFrame) return;
    // Kept because the WM_SIZE sent below runs program code that may destroy the frame.
    const HWND hwnd = frame.hwnd;
    const Bands b = bandsOf(frame);
    const LONG left = b.border, right = frame.cx - b.border;
    const LONG top = frame.cy - b.border - b.title;
    const LONG bottom = b.border;
    // The title band: system menu, title, buttons.
    const LONG buttons = (frame.frameFlags & FCF_MINBUTTON ? b.title : 0) +
                         (frame.frameFlags & FCF_MAXBUTTON ? b.title : 0);
    const LONG sysmenu = childWithId(frame, FID_SYSMENU) ? b.title : 0;
    place(childWithId(frame, FID_SYSMENU), left, top, sysmenu, b.title);
    place(childWithId(frame, FID_TITLEBAR), left + sysmenu, top, right - left - sysmenu - buttons,
          b.title);
    place(childWithId(frame, FID_MINMAX), right - buttons, top, buttons, b.title);
    Window* menu = childWithId(frame, FID_MENU);
    if (menu && isMenuWindow(menu->hwnd))
        place(menu, left, top - b.menu, right - left, b.menu);
    else
        menu = nullptr;
    // The client between the menu bar and the scroll bars.
    const LONG clientTop = top - b.menu;
    // The vertical bar starts above the horizontal one, which in turn stops short of it, so the
    // corner between them belongs to neither.
    place(childWithId(frame, FID_VERTSCROLL), right - b.vscroll, bottom + b.hscroll, b.vscroll,
          clientTop - bottom - b.hscroll);
    place(childWithId(frame, FID_HORZSCROLL), left, bottom, right - left - b.vscroll, b.hscroll);

    if (Window* c = childWithId(frame, FID_CLIENT)) {
        const HWND client = c->hwnd;
        // Read before place() overwrites them: WM_SIZE carries the old size as well as the new.
        const LONG oldCx = c->cx, oldCy = c->cy;
        place(c, left, bottom + b.hscroll, right - left - b.vscroll,
              clientTop - bottom - b.hscroll);
        // A client that only moved gets no WM_SIZE.
        if (oldCx != c->cx || oldCy != c->cy) {
            const USHORT newCx = static_cast<USHORT>(c->cx), newCy = static_cast<USHORT>(c->cy);
            WinSendMsg(client, WM_SIZE,
                       MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                       MPFROM2SHORT(newCx, newCy));
            // A class that asks to be redrawn when sized is painted again whole.
            if (Window* sized = findWindow(client); sized && (sized->classStyle & CS_SIZEREDRAW))
                WinInvalidateRect(client, nullptr, FALSE);
        }
    }
    // The frame is looked up again by handle, since the size handler may have destroyed it.
    Window* f = findWindow(hwnd);
    if (!f) return;
    tellMenuBar(*f, menu && findWindow(menu->hwnd) ? menu : nullptr);
    controlsMayHaveChangedIn(hwnd);
}

// Also serves scroll bars that go away. A frame being destroyed is left alone, as its controls are
// vanishing one by one.
void frameMenuChanged(HWND frame) {
    if (Window* f = findWindow(frame); f && f->isFrame && !f->destroying) layoutFrameControls(*f);
}

// Must run while the window can still be found by its handle, because its id, parent and tool tips
// are read here.
void windowGone(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (w->isFrame) shownBars().erase(hwnd);
    menuBarMenuGone(hwnd);
    if (!w->toolTips.empty())
        if (const HWND frame = topLevelFrameOf(hwnd))
            state().driver->toolTipsChanged(frame, hwnd, {});
    // Looked up afresh, since the menu and driver calls above may have changed the window table.
    if ((w = findWindow(hwnd)) == nullptr) return;
    Window* p = findWindow(w->parent);
    if (!p || !p->isFrame || p->destroying) return;
    // Only these three take room from the client, so no other control's end causes a new layout.
    switch (w->id) {
    case FID_MENU:
    case FID_VERTSCROLL:
    case FID_HORZSCROLL:
        // Laid out without it (a window that goes is no longer counted).
        frameMenuChanged(p->hwnd);
        break;
    default: break;
    }
}

// Accepts the frame or its title bar and keeps both texts equal. False means the window is
// neither, and nothing was changed.
bool setFrameTitle(HWND hwnd, const std::string& text) {
    Window* w = findWindow(hwnd);
    if (!w) return false;
    Window* frame = nullptr;
    if (w->isFrame)
        frame = w;
    else if (w->cls == kTitleBarClass && w->id == FID_TITLEBAR)
        frame = findWindow(w->parent);
    if (!frame || !frame->isFrame) return false;
    // Compared before the text is overwritten, so that the driver hears only of real changes.
    const bool changed = frame->text != text;
    frame->text = text;
    if (Window* bar = childWithId(*frame, FID_TITLEBAR)) bar->text = text;
    if (changed && frame->parent == HWND_DESKTOP)
        state().driver->frameTitleChanged(frame->hwnd, frame->text);
    return true;
}

// The zeros are no target position, as neither SWP_MOVE nor SWP_SIZE is passed; prepareFrameState
// supplies the rectangles for maximizing and restoring. Other commands, SC_CLOSE among them,
// answer false.
bool frameSysCommand(HWND frame, USHORT command) {
    switch (command) {
    case SC_MINIMIZE: WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE); return true;
    case SC_MAXIMIZE: WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE); return true;
    case SC_RESTORE: WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE); return true;
    default: return false;
    }
}

// Adds up positions through the parents and stops at the top-level frame, whose own position is
// left out. A control at (10, 5) in a client at (4, 20) gives (14, 25). A frame nested inside
// another window is added like any other parent.
POINTL originInFrame(HWND hwnd) {
    POINTL origin;
    const Window* w = findWindow(hwnd);
    for (; w && !(w->isFrame && (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT));
         w = findWindow(w->parent)) {
        origin.x += w->x;
        origin.y += w->y;
    }
    return origin;
}

RECTL rectInFrameOf(HWND hwnd) {
    const Window* w = findWindow(hwnd);
    if (!w) return {};
    if (w->isFrame && (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT))
        return RECTL{0, 0, w->cx, w->cy};
    const POINTL o = originInFrame(hwnd);
    return RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
}

// ---------------------------------------------------------------------------
// Minimized and maximized frames

void prepareFrameState(Window& frame, SWP& swp) {
    // Minimizing wins over maximizing, and that over restoring, so at most one state flag is left.
    // A request for the state the frame already has loses its flag.
    if (swp.fl & SWP_MINIMIZE) {
        swp.fl &= ~(SWP_MAXIMIZE | SWP_RESTORE);
        if (frame.frameState == FrameState::Minimized) swp.fl &= ~SWP_MINIMIZE;
        return;
    }
    if (swp.fl & SWP_MAXIMIZE) {
        swp.fl &= ~SWP_RESTORE;
        if (frame.frameState == FrameState::Maximized) {
            swp.fl &= ~SWP_MAXIMIZE;
            return;
        }
        // Saved only from the normal state: a minimized frame's restore rectangle was kept earlier
        // and must survive being maximized.
        if (frame.frameState == FrameState::Normal) {
            frame.restoreX = frame.x;
            frame.restoreY = frame.y;
            frame.restoreCx = frame.cx;
            frame.restoreCy = frame.cy;
        }
        const RECTL area = currentDriver().workArea();
        swp.x = area.xLeft;
        swp.y = area.yBottom;
        swp.cx = area.xRight - area.xLeft;
        swp.cy = area.yTop - area.yBottom;
        // Without these flags the rectangle filled in above would not be applied.
        swp.fl |= SWP_MOVE | SWP_SIZE;
        return;
    }
    if (swp.fl & SWP_RESTORE) {
        if (frame.frameState == FrameState::Normal) {
            swp.fl &= ~SWP_RESTORE;
        } else {
            swp.x = frame.restoreX;
            swp.y = frame.restoreY;
            swp.cx = frame.restoreCx;
            swp.cy = frame.restoreCy;
            swp.fl |= SWP_MOVE | SWP_SIZE;
        }
    }
}

// Records the state named by the flags prepareFrameState left, then tells the driver. Only
// minimizing saves the restore rectangle here; for maximizing that has to happen before the frame
// takes its new rectangle.
void applyFrameState(HWND hwnd, const SWP& swp) {
    Window* w = findWindow(hwnd);
    if (!w || !w->isFrame) return;
    FrameState next = w->frameState;
    if (swp.fl & SWP_MINIMIZE) next = FrameState::Minimized;
    if (swp.fl & SWP_MAXIMIZE) next = FrameState::Maximized;
    if (swp.fl & SWP_RESTORE) next = FrameState::Normal;
    if (next == w->frameState) return;
    // Leaving the normal state for the minimized one: back here when
    // restored (a maximized frame kept it from before it was maximized).
    if (w->frameState == FrameState::Normal && next == FrameState::Minimized) {
        w->restoreX = w->x;
        w->restoreY = w->y;
        w->restoreCx = w->cx;
        w->restoreCy = w->cy;
    }
    w->frameState = next;
    const bool topFrame = w->parent == HWND_DESKTOP;
    if (topFrame) state().driver->frameStateChanged(hwnd, next, (swp.fl & SWP_ACTIVATE) != 0);
    // The driver call may have ended the window, so it is looked up again.
    if ((w = findWindow(hwnd)) == nullptr) return;
    // A minimized frame gives the activation up.
    if (next == FrameState::Minimized && topFrame && state().active == hwnd &&
        !(swp.fl & SWP_ACTIVATE))
        changeFocus(NULLHANDLE, false);
}

// Takes over a state change that comes from the driver, so the driver is not told of it in return.
// It must run while the frame still holds its normal rectangle, which is saved for a later
// restore.
void driverFrameState(HWND frame, FrameState next) {
    Window* w = findWindow(frame);
    if (!w || !w->isFrame || w->frameState == next) return;
    if (w->frameState == FrameState::Normal) {
        w->restoreX = w->x;
        w->restoreY = w->y;
        w->restoreCx = w->cx;
        w->restoreCy = w->cy;
    }
    w->frameState = next;
}

// Posted as input and not acted on here, so the request takes its turn in the queue as a
// WM_SYSCOMMAND with SC_CLOSE.
void driverFrameCloseRequested(HWND frame) {
    if (!findWindow(frame)) return;
    driverPostInput(QMSG{
        frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE), 0, {}});
}

} // namespace platform::pm

using namespace platform::pm;

// Converts in place, from frame to client with fClient and back without it. With a border of 4, a
// title band of 20 and a menu bar of 22, (0, 0)-(400, 300) becomes (4, 4)-(396, 254), matching
// layoutFrameControls. The clamping below applies only towards the client, so a clamped rectangle
// does not convert back to the frame it came from.
BOOL WinCalcFrameRect(HWND hwndFrame, RECTL* prcl, BOOL fClient) {
    const Window* frame = findWindow(hwndFrame);
    if (!frame || !frame->isFrame || !prcl) return FALSE;
    const Bands b = bandsOf(*frame);
    const LONG leftIn = b.border, rightIn = b.border + b.vscroll;
    const LONG bottomIn = b.border + b.hscroll, topIn = b.border + b.title + b.menu;
    const LONG sign = fClient ? 1 : -1;
    prcl->xLeft += sign * leftIn;
    prcl->xRight -= sign * rightIn;
    prcl->yBottom += sign * bottomIn;
    prcl->yTop -= sign * topIn;
    // A frame too small for its controls has an empty client.
    if (fClient) {
        prcl->xRight = std::max(prcl->xRight, prcl->xLeft);
        prcl->yTop = std::max(prcl->yTop, prcl->yBottom);
    }
    return TRUE;
}

// Suggests two thirds of the work area and steps each new window right and down. In a 1200 by 900
// area the size is 800 by 600, leaving 400 and 300 to move in: steps 0 to 288 fit, and the
// fourteenth call, at 312, starts over at the corner.
BOOL WinQueryTaskSizePos(HAB, ULONG, SWP* pswp) {
    State& s = state();
    if (!s.initialized || !pswp) return FALSE;
    int& cascade = s.taskCascade;
    const RECTL area = currentDriver().workArea();
    const LONG aw = std::max<LONG>(0, area.xRight - area.xLeft);
    const LONG ah = std::max<LONG>(0, area.yTop - area.yBottom);
    const LONG cx = std::min(aw, std::max(aw * 2 / 3, kMinTaskCx));
    const LONG cy = std::min(ah, std::max(ah * 2 / 3, kMinTaskCy));
    LONG step = cascade * kCascadeStep;
    if (step > aw - cx || step > ah - cy) {
        cascade = 0;
        step = 0;
    }
    // Each successful call moves the cascade on, whether or not a window is then created.
    ++cascade;
    *pswp = SWP{};
    pswp->fl = SWP_MOVE | SWP_SIZE;
    pswp->cx = cx;
    pswp->cy = cy;
    pswp->x = area.xLeft + step;
    // y is the window's lower edge, so its height is taken off as well to put the top edge one
    // step below the area's top.
    pswp->y = area.yTop - step - cy;
    return TRUE;
}
