// What every control shares: the table of control records, what a control
// shows and telling the driver when that changed, the messages all control
// procedures answer alike, and the control classes.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"
#include "platform/pm/gpi.h"
#include "platform/pm/ink.h"
#include "platform/pm/presparam.h"

#include <cstring>
#include <map>
#include <utility>

namespace platform::pm {
namespace {

// Keeps one record per control window and tells the driver only of real differences in what a
// control shows. Creation stores the record, builds a full description and hands it to the driver;
// later changes build a new description and compare it with the stored one. The description mixes
// window data, presentation parameters and what the kind's own describe adds. Control procedures
// pass their messages through commonControlMessage, whose WM_DESTROY branch ends the record, so a
// later findControl answers null.
std::map<HWND, std::unique_ptr<Control>>& controls() {
    static std::map<HWND, std::unique_ptr<Control>> table;
    return table;
}

// The control's rectangle in its top-level frame: the positions of the
// windows between them added up.
RECTL rectInFrame(const Window& w) {
    LONG x = w.x, y = w.y;
    // Stops before the top-level frame, whose own position is not added. A control at (10, 20) in
    // a child window at (5, 5) of the frame gets its lower left corner at (15, 25).
    for (const Window* p = findWindow(w.parent); p && !(p->isFrame && p->parent == HWND_DESKTOP);
         p = findWindow(p->parent)) {
        x += p->x;
        y += p->y;
    }
    return RECTL{x, y, x + w.cx, y + w.cy};
}

// A hidden window in between hides the control; the frame's own visibility is not looked at.
bool shownInFrame(const Window& w) {
    for (const Window* p = &w; p && !(p->isFrame && p->parent == HWND_DESKTOP);
         p = findWindow(p->parent))
        if (!p->visible) return false;
    return true;
}

std::optional<ULONG> colourOf(HWND hwnd, ULONG id) {
    BYTE rgb[4] = {};
    // Fewer than three bytes means no colour is set, and the driver gets an empty optional.
    if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, rgb, 0) < 3) return std::nullopt;
    ULONG value = 0;
    std::memcpy(&value, rgb, sizeof value);
    return value & 0xFFFFFF;
}

ControlDescription describeControl(HWND hwnd, const Window& w, const Control& c) {
    ControlDescription d;
    d.hwnd = hwnd;
    d.frame = topLevelFrameOf(hwnd);
    d.id = static_cast<USHORT>(w.id);
    d.kind = c.kind;
    d.text = w.text;
    d.rect = rectInFrame(w);
    d.visible = shownInFrame(w);
    d.enabled = !(w.style & WS_DISABLED);
    char font[256] = {};
    // One byte less than the buffer is offered, so the zero fill always leaves a final NUL.
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, 0) == 0)
        std::strcpy(font, kDefaultFontNameSize);
    d.font = font;
    d.foreground = colourOf(hwnd, PP_FOREGROUNDCOLOR);
    d.background = colourOf(hwnd, PP_BACKGROUNDCOLOR);
    d.paintsItself = c.paintsItself(w);
    // Runs last because a kind may read the common fields: a bitmap static finds its bitmap from
    // d.text.
    c.describe(d);
    return d;
}

void refreshTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    controlChanged(hwnd);
    // A copy, so that the walk survives a change to the window's list of children; each child is
    // looked up again by handle.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        refreshTree(child);
}

struct ControlClass {
    const char* name;
    PFNWP proc;
};
constexpr ControlClass kControlClasses[] = {
    {"#2", dropDownListWndProc}, {"#3", buttonWndProc},      {"#5", staticWndProc},
    {"#6", entryFieldWndProc},   {"#7", listBoxWndProc},     {"#8", scrollBarWndProc},
    {"#10", mleWndProc},         {"#32", spinButtonWndProc},
};

} // namespace

Control* findControl(HWND hwnd) {
    auto it = controls().find(hwnd);
    return it == controls().end() ? nullptr : it->second.get();
}

void createControl(HWND hwnd, std::unique_ptr<Control> control) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    Control& c = *control;
    // The object itself does not move, so c stays valid after the table takes ownership.
    controls()[hwnd] = std::move(control);
    c.shown = describeControl(hwnd, *w, c);
    state().driver->controlCreated(*c.shown);
}

void controlChanged(HWND hwnd) {
    Window* w = findWindow(hwnd);
    Control* c = findControl(hwnd);
    if (!w || !c || w->destroying) return;
    ControlDescription now = describeControl(hwnd, *w, *c);
    if (c->shown == now) return;
    // Stored before the driver is called: a nested call that finds the same description returns
    // early.
    c->shown = std::move(now);
    // A control that shows something else paints itself anew, over its ink.
    wipeInk(hwnd);
    state().driver->controlChanged(*c->shown);
    // No view shows it: what changed is painted again.
    if (c->shown->paintsItself && findWindow(hwnd)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

void controlMayHaveChanged(HWND hwnd) {
    if (!controls().empty()) controlChanged(hwnd);
}

void controlsMayHaveChangedIn(HWND hwnd) {
    if (!controls().empty()) refreshTree(hwnd);
}

std::optional<MRESULT> commonControlMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CHAR:
        if (dialogKey(hwnd, mp1, mp2)) return MRESULT{TRUE};
        return std::nullopt;
    case WM_FOCUSCHANGE:
        // The focus is only noted here; the empty answer lets the control's procedure go on with
        // the message.
        if (SHORT1FROMMP(mp2)) controlGainedFocus(hwnd);
        return std::nullopt;
    case WM_DESTROY:
        state().driver->controlDestroyed(hwnd);
        controls().erase(hwnd);
        forgetInk(hwnd);
        controlGone(hwnd);
        return MRESULT{0};
    default: return std::nullopt;
    }
}

HWND notifyTarget(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return NULLHANDLE;
    return w->owner ? w->owner : w->parent;
}

void notifyOwner(HWND hwnd, USHORT code) {
    // Sent, not posted: the owner's code runs before this returns and may destroy the control, so
    // callers look the record up again before using it.
    WinSendMsg(notifyTarget(hwnd), WM_CONTROL, MPFROM2SHORT(idOf(hwnd), code), MPFROMHWND(hwnd));
}

ULONG styleOf(HWND hwnd) {
    // A missing window reads as style 0, which isEnabled takes as enabled.
    Window* w = findWindow(hwnd);
    return w ? w->style : 0;
}

USHORT idOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? static_cast<USHORT>(w->id) : 0;
}

bool isEnabled(HWND hwnd) {
    return (styleOf(hwnd) & WS_DISABLED) == 0;
}

bool keyDown(MPARAM mp1) {
    return !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY);
}

char mnemonicOf(const std::string& text) {
    const auto tilde = text.find('~');
    // A "~" at the very end marks nothing; "E~xit" gives 'x'.
    if (tilde == std::string::npos || tilde + 1 >= text.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[tilde + 1]);
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

LONG lineHeightOf(HWND hwnd) {
    const HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm;
    const bool ok = hps && GpiQueryFontMetrics(hps, sizeof fm, &fm);
    if (hps) WinReleasePS(hps);
    // The result is always positive, as the list box divides by it to find a row.
    return ok && fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 8;
}

void ensureControlClasses() {
    State& s = state();
    if (!s.initialized) return;
    // Names already registered are skipped, so repeated calls do no harm.
    for (const ControlClass& c : kControlClasses)
        if (!s.classes.count(c.name)) WinRegisterClass(1, c.name, c.proc, 0, 0);
    installDialogDefaults();
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    const ULONG style = fEnable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    // Without a change no WM_ENABLE is sent.
    if (style == w->style) return TRUE;
    w->style = style;
    WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), 0);
    controlMayHaveChanged(hwnd);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
