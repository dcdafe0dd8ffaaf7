// Dialogs and controls: templates, the modal loop, default dialog processing
// and the control classes' procedures. Everything here is state; the Qt
// views (qt_dialog.cpp) only show it and post the user's actions back.
#include "platform/pm/dialog.h"

#include "platform/pm/core_state.h"
#include "platform/pm/dialog_view.h"
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace platform::pm {
namespace {

// Keeps dialogs and controls as state beside the window table and lets the views follow it.
// WinLoadDlg builds a hidden frame and its controls from a registered template and puts
// dialogFrameProc in front of the frame's own procedure; WinProcessDlg then pumps the shared queue
// until the dialog is dismissed or destroyed. Each control procedure offers a message to
// commonControlMessage first, then changes its ControlState, refreshes the view and notifies its
// owner. Enter and Esc typed in a control travel through the queue to the top-level frame as
// WM_DLGINPUT_KEY. The control classes must be registered before a template's controls can be
// created.
struct DialogState {
    PFNWP proc = nullptr;
    PFNWP frameProc = nullptr; // the frame's own procedure, below ours
    bool inLoop = false;
    bool dismissed = false;
    ULONG result = 0;
};

std::map<HWND, ControlState>& controls() {
    static std::map<HWND, ControlState> table;
    return table;
}
std::map<HWND, DialogState>& dialogs() {
    static std::map<HWND, DialogState> table;
    return table;
}
// Top-level frame to the control in it that last had the focus. The value becomes NULLHANDLE when
// that control is destroyed.
std::map<HWND, HWND>& focusByFrame() {
    static std::map<HWND, HWND> table;
    return table;
}
std::map<std::pair<HMODULE, ULONG>, std::unique_ptr<DialogTemplate>>& templates() {
    static std::map<std::pair<HMODULE, ULONG>, std::unique_ptr<DialogTemplate>> table;
    return table;
}
// Empty unless a test sets it; WinProcessDlg then calls it instead of waiting for events.
std::function<void(HWND)>& idleHook() {
    static std::function<void(HWND)> hook;
    return hook;
}

// The pointer survives the creation of other controls, since map nodes do not move, but WM_DESTROY
// erases the entry. Look the control up again after sending a message that could destroy it.
ControlState* control(HWND hwnd) {
    auto it = controls().find(hwnd);
    return it == controls().end() ? nullptr : &it->second;
}

DialogState* dialog(HWND hwnd) {
    auto it = dialogs().find(hwnd);
    return it == dialogs().end() ? nullptr : &it->second;
}

ULONG styleOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->style : 0;
}

// Cut to 16 bits because the id travels in one half of a message parameter.
USHORT idOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? static_cast<USHORT>(w->id) : 0;
}

// Notifications go to the owner; a control created without one tells its parent.
HWND notifyTarget(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return NULLHANDLE;
    return w->owner ? w->owner : w->parent;
}

// Sent, not posted, so the owner's code runs before this returns and may destroy the control. The
// callers here therefore touch no ControlState after it.
void notify(HWND hwnd, USHORT code) {
    WinSendMsg(notifyTarget(hwnd), WM_CONTROL, MPFROM2SHORT(idOf(hwnd), code), MPFROMHWND(hwnd));
}

// Looks at the window's own bit, not its parents'. An unknown handle has style 0 and so counts as
// enabled; callers that need a real window check for it themselves.
bool enabled(HWND hwnd) {
    return (styleOf(hwnd) & WS_DISABLED) == 0;
}

// A release is refused so that it does not repeat the action of its press, and a key without a
// virtual key code is left to the text handling.
bool keyDown(MPARAM mp1) {
    return !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY);
}

// Enter and Esc typed into a control are the dialog's keys (default
// processing of its frame); an editable multi-line field keeps Enter.
bool dialogKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!keyDown(mp1)) return false;
    const USHORT vkey = SHORT2FROMMP(mp2);
    ULONG key = 0;
    if (vkey == VK_NEWLINE || vkey == VK_ENTER) key = kKeyEnter;
    if (vkey == VK_ESC) key = kKeyEscape;
    // Null when WinDefDlgProc asks on behalf of the dialog frame itself, and Enter is then passed
    // on. Esc is passed on even from an editable multi-line field.
    const ControlState* c = control(hwnd);
    if (!key || (key == kKeyEnter && c && c->kind == ControlKind::Mle && !c->readOnly))
        return false;
    driverPostInput(QMSG{topLevelFrameOf(hwnd), WM_DLGINPUT_KEY, key, 0, 0, {}});
    return true;
}

// Shared by every control procedure: the messages all of them answer alike.
std::optional<MRESULT> commonControlMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CHAR:
        if (dialogKey(hwnd, mp1, mp2)) return MRESULT{TRUE};
        return std::nullopt;
    case WM_FOCUSCHANGE:
        // Enter goes to the push button that has the focus, so keep track.
        if (SHORT1FROMMP(mp2)) focusByFrame()[topLevelFrameOf(hwnd)] = hwnd;
        return std::nullopt;
    case WM_ENABLE:
    case WM_SHOW:
    case WM_SIZE:
    case WM_PRESPARAMCHANGED: controlview::changed(hwnd); return MRESULT{0};
    case WM_DESTROY:
        // The view is told before the entry is erased, so findControl still answers for this
        // control while the view lets go of it.
        controlview::destroyed(hwnd);
        controls().erase(hwnd);
        for (auto& [frame, focus] : focusByFrame())
            if (focus == hwnd) focus = NULLHANDLE;
        return MRESULT{0};
    default: return std::nullopt;
    }
}

void createControl(HWND hwnd, ControlKind kind, MPARAM mp2) {
    ControlState c;
    c.kind = kind;
    const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
    // The creation data is preferred, and the window table's style serves when the message carries
    // none.
    const ULONG style = cs ? cs->flStyle : styleOf(hwnd);
    // The low style bits mean different things in different classes, so each flag is tested
    // together with the kind.
    c.isDefault = kind == ControlKind::Button && (style & BS_DEFAULT);
    c.readOnly = (kind == ControlKind::Mle && (style & MLS_READONLY)) ||
                 (kind == ControlKind::Spin && (style & SPBS_READONLY));
    // The entry has to be in the table before the view is created, so that the view can look the
    // state up.
    controls()[hwnd] = c;
    controlview::created(hwnd);
}

// ---------------------------------------------------------------------------
// Buttons

bool isRadio(HWND hwnd) {
    const ControlState* c = control(hwnd);
    const ULONG kind = styleOf(hwnd) & BS_PRIMARYSTYLES;
    return c && c->kind == ControlKind::Button &&
           (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// The radio buttons of a group: neighbours among the parent's children, a
// WS_GROUP control starting a new group.
std::vector<HWND> radioGroupOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    Window* p = w ? findWindow(w->parent) : nullptr;
    // Without a parent there are no neighbours, and the button is a group of its own.
    if (!p) return {hwnd};
    const auto& siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    auto first = at;
    // Going back, the test is on the button already reached, as a WS_GROUP button belongs to the
    // group it starts; going forward, it is on the next one, which would start another. With
    // children A (WS_GROUP), B, C (WS_GROUP), D, starting from B gives A and B, and starting from
    // D gives C and D.
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP) && isRadio(*(first - 1)))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && isRadio(*last) && !(styleOf(*last) & WS_GROUP))
        ++last;
    return {first, last};
}

void setCheck(HWND hwnd, bool on) {
    ControlState* c = control(hwnd);
    // Setting the state it already has causes no refresh, so a click in a radio group redraws just
    // the buttons that change.
    if (!c || c->checked == on) return;
    c->checked = on;
    controlview::changed(hwnd);
}

// A click, by the user or BM_CLICK: what the button's kind does with it.
void buttonClicked(HWND hwnd) {
    if (!enabled(hwnd)) return;
    // The automatic kinds change their check mark before the owner is notified, so a BM_QUERYCHECK
    // from the owner's handler sees the new state. The plain check box and radio button report the
    // click and leave the mark to the owner.
    switch (styleOf(hwnd) & BS_PRIMARYSTYLES) {
    case BS_AUTOCHECKBOX:
        if (ControlState* c = control(hwnd)) setCheck(hwnd, !c->checked);
        notify(hwnd, BN_CLICKED);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : radioGroupOf(hwnd))
            setCheck(other, other == hwnd);
        notify(hwnd, BN_CLICKED);
        break;
    case BS_CHECKBOX:
    case BS_RADIOBUTTON: notify(hwnd, BN_CLICKED); break;
    default:
        // Push buttons post their command, as a menu item would.
        WinPostMsg(notifyTarget(hwnd), WM_COMMAND, MPFROMSHORT(idOf(hwnd)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        break;
    }
}

MRESULT buttonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    // Still null during WM_CREATE, because createControl is what adds the entry.
    ControlState* c = control(hwnd);
    switch (msg) {
    case WM_CREATE: createControl(hwnd, ControlKind::Button, mp2); return 0;
    case BM_QUERYCHECK: return c && c->checked ? 1 : 0;
    case BM_SETCHECK: {
        // The answer is the state before the change, so it has to be read first.
        const bool was = c && c->checked;
        setCheck(hwnd, SHORT1FROMMP(mp1) != 0);
        return was ? 1 : 0;
    }
    case BM_SETDEFAULT:
        if (c) c->isDefault = SHORT1FROMMP(mp1) != 0;
        controlview::changed(hwnd);
        return TRUE;
    case BM_CLICK:
    case WM_CTLINPUT_CLICK: buttonClicked(hwnd); return 0;
    case WM_BUTTON1DOWN:
        // A press on a disabled button is not remembered, so its release does nothing.
        if (c) c->pressed = enabled(hwnd);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        // A press and release on the button is a click.
        if (c && c->pressed) {
            // Cleared before the click, since the click may run the owner's code and c must not be
            // used after that.
            c->pressed = false;
            buttonClicked(hwnd);
        }
        return 0;
    case WM_CHAR:
        // Enter does not get this far: commonControlMessage has already sent it to the dialog.
        if (keyDown(mp1) && SHORT2FROMMP(mp2) == VK_SPACE) {
            buttonClicked(hwnd);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// Statics and edit fields

MRESULT staticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    switch (msg) {
    case WM_CREATE: createControl(hwnd, ControlKind::Static, mp2); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT mleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    ControlState* c = control(hwnd);
    switch (msg) {
    case WM_CREATE: createControl(hwnd, ControlKind::Mle, mp2); return 0;
    case MLM_SETREADONLY: {
        const bool was = c && c->readOnly;
        // Also decides where Enter goes: a read-only field hands it to the dialog, an editable one
        // keeps it.
        if (c) c->readOnly = LONGFROMMP(mp1) != 0;
        controlview::changed(hwnd);
        return was ? TRUE : FALSE;
    }
    case MLM_QUERYREADONLY: return c && c->readOnly ? TRUE : FALSE;
    case MLM_SETTEXTLIMIT:
        // 0 means no limit. Text already in the field is not shortened; the limit is applied at
        // the next edit.
        if (c) c->textLimit = LONGFROMMP(mp1);
        return 0;
    case MLM_QUERYTEXTLIMIT: return c ? c->textLimit : 0;
    case MLM_QUERYTEXTLENGTH: {
        Window* w = findWindow(hwnd);
        return w ? w->text.size() : 0;
    }
    // controlTextEdited stored the text before it queued this message, so the owner can read the
    // edited text from its MLN_CHANGE handler.
    case WM_CTLINPUT_EDITED: notify(hwnd, MLN_CHANGE); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// Spin fields

// Its own arrows wrap around at the limits, as the control always has.
LONG stepped(const ControlState& c, LONG steps) {
    // Computed in long long because the span of a full LONG range does not fit a LONG. With limits
    // 5 to 7 and value 5, one step down gives -1, which becomes 2 after adding the span of 3, and
    // so 7.
    const long long span = static_cast<long long>(c.upper) - c.lower + 1;
    // Limits the wrong way round leave no range to step in; the value stays, and the remainder
    // below is not taken by zero.
    if (span <= 0) return c.value;
    long long v = static_cast<long long>(c.value) - c.lower + steps;
    v %= span;
    if (v < 0) v += span;
    return static_cast<LONG>(v + c.lower);
}

// Refreshes the view but sends no notification, so values set by the program do not come back to
// it as WM_CONTROL.
void spinTo(HWND hwnd, LONG value) {
    ControlState* c = control(hwnd);
    if (!c || c->value == value) return;
    c->value = value;
    controlview::changed(hwnd);
}

LONG spinArrowWidth(const Window& w) {
    // Two thirds of the height, at least 10 and no wider than the field: a height of 24 gives 16,
    // and a height of 12 gives 8, raised to 10.
    return std::min<LONG>(w.cx, std::max<LONG>(10, w.cy * 2 / 3));
}

void spinArrowPressed(HWND hwnd, bool up) {
    ControlState* c = control(hwnd);
    if (!c || !enabled(hwnd)) return;
    spinTo(hwnd, stepped(*c, up ? 1 : -1));
    // Sent even if the value stayed the same, as in a range of one value.
    notify(hwnd, up ? SPBN_UPARROW : SPBN_DOWNARROW);
}

MRESULT spinWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    ControlState* c = control(hwnd);
    switch (msg) {
    case WM_CREATE: createControl(hwnd, ControlKind::Spin, mp2); return 0;
    case SPBM_SETLIMITS: {
        if (!c) return FALSE;
        c->upper = static_cast<LONG>(LONGFROMMP(mp1));
        c->lower = static_cast<LONG>(LONGFROMMP(mp2));
        // The current value is pulled into the new range: 12 becomes 9 under limits 0 to 9. The
        // owner gets no notification of it.
        if (c->value < c->lower) c->value = c->lower;
        if (c->value > c->upper) c->value = c->upper;
        controlview::changed(hwnd);
        return TRUE;
    }
    case SPBM_QUERYLIMITS:
        // Either pointer may be null when the caller wants just one of the limits.
        if (c && mp1) *PVOIDFROMMP<LONG>(mp1) = c->upper;
        if (c && mp2) *PVOIDFROMMP<LONG>(mp2) = c->lower;
        return c ? TRUE : FALSE;
    case SPBM_SETCURRENTVALUE: {
        const auto v = static_cast<LONG>(LONGFROMMP(mp1));
        // A value outside the limits is refused and the old one stays; it is not moved to the
        // nearest limit.
        if (!c || v < c->lower || v > c->upper) return FALSE;
        spinTo(hwnd, v);
        return TRUE;
    }
    case SPBM_QUERYVALUE:
        if (c && mp1) *PVOIDFROMMP<LONG>(mp1) = c->value;
        return c ? TRUE : FALSE;
    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
        if (!c) return FALSE;
        const auto n = static_cast<LONG>(LONGFROMMP(mp1));
        // Steps by the program wrap around like the arrows, but they work in a disabled field too
        // and notify nobody.
        spinTo(hwnd, stepped(*c, msg == SPBM_SPINUP ? n : -n));
        return TRUE;
    }
    case WM_CTLINPUT_SPIN: spinArrowPressed(hwnd, LONGFROMMP(mp1) != 0); return 0;
    case WM_BUTTON1DOWN: {
        // The arrows are the right end of the field: upper half up, lower half down.
        Window* w = findWindow(hwnd);
        // Read as signed 16-bit values so that a point left of or below the window stays negative.
        const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        // In a field 60 wide and 24 high the arrows are 16 wide, so they start at x = 44. As y
        // grows upwards, y of 12 or more is the up arrow.
        if (w && x >= w->cx - spinArrowWidth(*w)) spinArrowPressed(hwnd, y >= w->cy / 2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_CHAR:
        if (keyDown(mp1) && (SHORT2FROMMP(mp2) == VK_UP || SHORT2FROMMP(mp2) == VK_DOWN)) {
            spinArrowPressed(hwnd, SHORT2FROMMP(mp2) == VK_UP);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// Keys and default dialog processing

HWND defaultButtonOf(HWND frame) {
    Window* f = findWindow(frame);
    if (!f) return NULLHANDLE;
    // Depth first: the alarm window's button lives in its client.
    for (HWND child : f->children) {
        const ControlState* c = control(child);
        if (c && c->kind == ControlKind::Button && c->isDefault) return child;
        if (HWND inner = defaultButtonOf(child)) return inner;
    }
    return NULLHANDLE;
}

bool isPushButton(HWND hwnd) {
    const ControlState* c = control(hwnd);
    // The mask removes flags such as BS_DEFAULT, so a default push button counts as well.
    return c && c->kind == ControlKind::Button &&
           (styleOf(hwnd) & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

// Enter presses the push button that has the focus, else the default one.
bool pressEnterIn(HWND frame) {
    HWND target = controlFocus(frame);
    // A focused check box or entry field gives way to the default button. A focused push button
    // does not, even when it is disabled, and Enter then does nothing.
    if (!isPushButton(target)) target = defaultButtonOf(frame);
    if (!target || !enabled(target) || !WinIsWindowVisible(target)) return false;
    WinSendMsg(target, BM_CLICK, 0, 0);
    return true;
}

std::optional<MRESULT> defaultKeyHandler(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg != WM_DLGINPUT_KEY) return std::nullopt;
    // Esc is answered here without any effect; turning it into a cancel is the work of
    // WinDefDlgProc.
    if (LONGFROMMP(mp1) == kKeyEnter) pressEnterIn(hwnd);
    return MRESULT{0};
}

MRESULT dialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DialogState* d = dialog(hwnd);
    // Reached by messages that arrive before WinLoadDlg has stored the entry, or after WM_DESTROY
    // has removed it.
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Copied because the dialog procedure may destroy the dialog, and d would then point at an
    // erased entry.
    const PFNWP proc = d->proc;
    const MRESULT answer = proc(hwnd, msg, mp1, mp2);
    // Erased after the procedure has run, since WinDefDlgProc needs the entry to find the frame's
    // own procedure for this very message. The missing entry is also how WinProcessDlg learns that
    // its dialog is gone.
    if (msg == WM_DESTROY) {
        dialogs().erase(hwnd);
        focusByFrame().erase(hwnd);
    }
    return answer;
}

struct ControlClass {
    const char* name;
    PFNWP proc;
};
constexpr ControlClass kControlClasses[] = {
    {"#3", buttonWndProc},
    {"#5", staticWndProc},
    {"#10", mleWndProc},
    {"#32", spinWndProc},
};

LONG unitsToPixels(HWND hwnd, LONG units, bool vertical) {
    const HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm;
    const bool ok = hps && GpiQueryFontMetrics(hps, sizeof fm, &fm);
    if (hps) WinReleasePS(hps);
    // A horizontal unit is a quarter of the average character width and a vertical one an eighth
    // of the line height. With a font 6 wide and 16 high, 10 units are 15 pixels across and 20 up.
    // Without metrics the defaults make one unit one pixel.
    const LONG perFour = ok ? fm.lAveCharWidth : 4;
    const LONG perEight = ok ? fm.lMaxBaselineExt : 8;
    const long long pixels = vertical ? static_cast<long long>(units) * perEight / 8
                                      : static_cast<long long>(units) * perFour / 4;
    return static_cast<LONG>(pixels);
}

HWND firstFocusable(HWND frame) {
    Window* f = findWindow(frame);
    if (!f) return NULLHANDLE;
    // Looks at direct children alone, unlike defaultButtonOf. Statics and disabled controls are
    // passed over.
    for (HWND child : f->children) {
        const ControlState* c = control(child);
        if (c && c->kind != ControlKind::Static && enabled(child)) return child;
    }
    return NULLHANDLE;
}

} // namespace

void ensureControlClasses() {
    State& s = state();
    // Returns before the flag below is set, so a call made too early does not prevent a later one
    // from doing the work.
    if (!s.initialized) return;
    // Classes already in the table are kept, which makes it fine to call this for each dialog. The
    // key handler, in contrast, is installed once per process.
    for (const ControlClass& c : kControlClasses)
        if (!s.classes.count(c.name)) WinRegisterClass(1, c.name, c.proc, 0, 0);
    static bool keysInstalled = false;
    if (!keysInstalled) {
        setDefaultHandler(WM_DLGINPUT_KEY, defaultKeyHandler);
        keysInstalled = true;
    }
}

const ControlState* findControl(HWND hwnd) {
    return control(hwnd);
}

void controlTextEdited(HWND mle, const std::string& text) {
    Window* w = findWindow(mle);
    ControlState* c = control(mle);
    if (!w || !c || c->readOnly || !enabled(mle)) return;
    // The limit counts bytes: with a limit of 5, "abcdefg" is stored as "abcde". The text is
    // stored before the message is queued, so it is there when the message is handled.
    w->text = c->textLimit && text.size() > c->textLimit ? text.substr(0, c->textLimit) : text;
    driverPostInput(QMSG{mle, WM_CTLINPUT_EDITED, 0, 0, 0, {}});
}

void registerDialogTemplate(HMODULE hmod, ULONG id, DialogTemplate dialog) {
    // Registering an id again frees the earlier template, and a pointer obtained from
    // findDialogTemplate is then no longer valid.
    templates()[{hmod, id}] = std::make_unique<DialogTemplate>(std::move(dialog));
}

const DialogTemplate* findDialogTemplate(HMODULE hmod, ULONG id) {
    auto it = templates().find({hmod, id});
    return it == templates().end() ? nullptr : it->second.get();
}

void forgetModuleDialogs(HMODULE hmod) {
    // Dialogs already loaded are not affected, as they keep no pointer to their template.
    std::erase_if(templates(), [hmod](const auto& e) { return e.first.first == hmod; });
}

LONG dialogUnitsToPixelsX(HWND hwnd, LONG units) {
    return unitsToPixels(hwnd, units, false);
}
LONG dialogUnitsToPixelsY(HWND hwnd, LONG units) {
    return unitsToPixels(hwnd, units, true);
}

void setControlFocus(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    // Windows that are not controls are ignored, as are handles without a top-level frame.
    if (!frame || !control(hwnd)) return;
    focusByFrame()[frame] = hwnd;
    // The window system gives it the focus when its frame is next active
    // (at once when it is active now); the frame is not activated for it.
    State& s = state();
    if (s.active == frame)
        WinSetFocus(HWND_DESKTOP, hwnd);
    else
        s.lastFocus[frame] = hwnd;
    controlview::focus(hwnd);
}

void controlFocusedByUser(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame || !control(hwnd)) return;
    // Keeps the same records as setControlFocus, but calls neither WinSetFocus nor
    // controlview::focus: the focus has already moved in the view, and telling it again would be
    // an echo.
    focusByFrame()[frame] = hwnd;
    state().lastFocus[frame] = hwnd;
}

HWND controlFocus(HWND frame) {
    auto it = focusByFrame().find(frame);
    return it == focusByFrame().end() || !findWindow(it->second) ? NULLHANDLE : it->second;
}

} // namespace platform::pm

using namespace platform::pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                const void* pCreateParams) {
    assert(pfnDlgProc && "a dialog needs a dialog procedure (WinDefDlgProc will do)");
    const DialogTemplate* t = findDialogTemplate(hmod, idDlg);
    if (!t || !state().initialized) return NULLHANDLE;
    ensureControlClasses();
    const DialogTemplate tmpl = *t; // creation may register templates anew

    ULONG flags = tmpl.frameFlags;
    const HWND parent = hwndParent ? hwndParent : HWND_DESKTOP;
    // Created hidden whatever the template says, so the user does not see it being sized and
    // filled. The template's WS_VISIBLE is honoured at the end, after WM_INITDLG.
    const HWND frame = WinCreateStdWindow(parent, tmpl.style & ~WS_VISIBLE, &flags, nullptr,
                                          tmpl.title.c_str(), 0, hmod, idDlg, nullptr);
    if (!frame) return NULLHANDLE;
    findWindow(frame)->owner = hwndOwner;
    // The font comes before the sizes because the dialog units below are measured in the frame's
    // font.
    if (!tmpl.font.empty())
        WinSetPresParam(frame, PP_FONTNAMESIZE, static_cast<ULONG>(tmpl.font.size() + 1),
                        tmpl.font.c_str());

    DialogState d;
    d.proc = pfnDlgProc;
    // The dialog procedure hears nothing of the frame's own creation: its messages start once the
    // entry is stored on the next line.
    d.frameProc = WinSubclassWindow(frame, dialogFrameProc);
    dialogs()[frame] = d;

    const auto px = [frame](LONG u) { return dialogUnitsToPixelsX(frame, u); };
    const auto py = [frame](LONG u) { return dialogUnitsToPixelsY(frame, u); };
    WinSetWindowPos(frame, NULLHANDLE, px(tmpl.x), py(tmpl.y), px(tmpl.cx), py(tmpl.cy),
                    SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
    for (const DialogItem& item : tmpl.items) {
        // The frame is both parent and owner, so the controls' notifications reach the dialog
        // procedure. Each control is shown after its font is set.
        const HWND c = WinCreateWindow(
            frame, item.cls.c_str(), item.text.c_str(), item.style & ~WS_VISIBLE, px(item.x),
            py(item.y), px(item.cx), py(item.cy), frame, HWND_TOP, item.id, nullptr, nullptr);
        assert(c && "a dialog template names a control class that does not exist");
        // Where assertions are off, an unknown class costs the dialog that one control and the
        // rest still loads.
        if (!c) continue;
        if (!item.font.empty())
            WinSetPresParam(c, PP_FONTNAMESIZE, static_cast<ULONG>(item.font.size() + 1),
                            item.font.c_str());
        if (item.style & WS_VISIBLE) WinShowWindow(c, TRUE);
    }
    const HWND focus = firstFocusable(frame);
    // Set before WM_INITDLG, so the dialog procedure can still move the focus elsewhere. The
    // answer to WM_INITDLG is not looked at.
    if (focus) setControlFocus(focus);
    WinSendMsg(frame, WM_INITDLG, MPFROMHWND(focus), MPFROMP(pCreateParams));
    // The dialog procedure may have destroyed the dialog during WM_INITDLG, so the handle is
    // checked before it is shown and again before it is returned.
    if (WinIsWindow(0, frame) && (tmpl.style & WS_VISIBLE)) WinShowWindow(frame, TRUE);
    return WinIsWindow(0, frame) ? frame : NULLHANDLE;
}

ULONG WinProcessDlg(HWND hwndDlg) {
    DialogState* d = dialog(hwndDlg);
    if (!d) return DID_ERROR;
    d->inLoop = true;
    // Clears an earlier dismissal, so a dialog that was hidden and not destroyed can be run again.
    d->dismissed = false;
    const HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
    // Remembers whether this call is the one that disables the owner. An owner that was disabled
    // already, by an outer dialog for instance, stays so when this one ends.
    const bool disableOwner = owner && WinIsWindowEnabled(owner);
    if (disableOwner) WinEnableWindow(owner, FALSE);
    controlview::modal(hwndDlg, true);
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);

    State& s = state();
    ULONG result = DID_ERROR;
    for (;;) {
        // Looked up again on each pass, because the message just dispatched may have destroyed the
        // dialog.
        d = dialog(hwndDlg);
        if (!d) break; // destroyed inside its own loop
        if (d->dismissed) {
            result = d->result;
            break;
        }
        // Brings the views up to date with what the last message changed before the loop may go to
        // sleep.
        controlview::syncAll();
        QMSG m;
        s.driver->pollEvents();
        if (!takeMessage(&m, 0, 0, 0, true)) {
            if (idleHook()) {
                // The hook replaces the wait, so it has to post input or dismiss the dialog sooner
                // or later; otherwise the loop keeps spinning.
                idleHook()(hwndDlg);
                continue;
            }
            // The queue is checked once more without removing anything, since a message may have
            // been queued during the wait. If there is one, the next pass takes it; if not, the
            // dialog ends with DID_ERROR.
            if (!s.driver->waitForEvents(nextTimerDue()) && !takeMessage(&m, 0, 0, 0, false)) {
                std::fprintf(stderr, "WinProcessDlg: nothing can arrive; the dialog ends\n");
                break;
            }
            continue;
        }
        // takeMessage has already removed the message from the queue, so the flag is what carries
        // the request on.
        if (m.msg == WM_QUIT) {
            // The program is ending: the dialog gives way and the loop that
            // owns the quit request sees it.
            s.quitDeferred = true;
            result = DID_CANCEL;
            break;
        }
        WinDispatchMsg(1, &m);
    }
    if ((d = dialog(hwndDlg)) != nullptr) d->inLoop = false;
    // The dialog is hidden, not destroyed, so the caller can still read its controls before
    // destroying it.
    if (WinIsWindow(0, hwndDlg)) WinShowWindow(hwndDlg, FALSE);
    // Called even for a destroyed dialog, to match the call made before the loop.
    controlview::modal(hwndDlg, false);
    if (disableOwner && WinIsWindow(0, owner)) WinEnableWindow(owner, TRUE);
    return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    DialogState* d = dialog(hwndDlg);
    if (!d) return FALSE;
    // Within a loop this just leaves a mark: the loop ends on its next pass, once the current
    // message has been handled. If the dialog is dismissed twice before that, the later result
    // counts.
    d->dismissed = true;
    d->result = usResult;
    if (!d->inLoop) WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                const void* pCreateParams) {
    const HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    // The same value comes back from WinProcessDlg when the dialog is destroyed within its own
    // loop, so the caller cannot tell the two apart.
    if (!dlg) return DID_ERROR;
    const ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return result;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DialogState* d = dialog(hwndDlg);
    // Null for a window that WinLoadDlg did not make; its messages go to WinDefWindowProc instead.
    const PFNWP frameProc = d ? d->frameProc : nullptr;
    switch (msg) {
    case WM_INITDLG: return FALSE;
    // Each command that gets here ends the dialog with its id as the result: a push button with id
    // 5 makes WinProcessDlg return 5. A dialog procedure that wants to stay open has to answer the
    // command itself.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return 0;
    case WM_CLOSE:
        // Closing is Cancel, so the dialog procedure hears of it as such.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
    case WM_CHAR:
        // Keys typed while the dialog itself has the focus.
        if (dialogKey(hwndDlg, mp1, mp2)) return TRUE;
        return frameProc ? frameProc(hwndDlg, msg, mp1, mp2)
                         : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    case WM_DLGINPUT_KEY:
        // Posted as a command, so Esc takes the same way through the dialog procedure as closing
        // the window or pressing Cancel.
        if (LONGFROMMP(mp1) == kKeyEscape)
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                       MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        else
            pressEnterIn(hwndDlg);
        return 0;
    default:
        return frameProc ? frameProc(hwndDlg, msg, mp1, mp2)
                         : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, const char* pszText) {
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!WinSetWindowText(item, pszText)) return FALSE;
    controlview::changed(item);
    return TRUE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, char* pszText) {
    return static_cast<ULONG>(
        WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), lMaxText, pszText));
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    const ULONG style = fEnable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    // WM_ENABLE goes out on a real change alone. The style is stored before it is sent, so a
    // control's view, refreshed by that message, sees the new state.
    if (style == w->style) return TRUE;
    w->style = style;
    WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), 0);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // An unknown handle gives FALSE here, while the internal enabled() counts it as enabled.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

namespace platform::pm::testing {

void click(HWND button) {
    // Queued like input from the view, so nothing happens until a message loop dispatches it.
    driverPostInput(QMSG{button, WM_CTLINPUT_CLICK, 0, 0, 0, {}});
}

void spinArrow(HWND spin, bool up) {
    driverPostInput(QMSG{spin, WM_CTLINPUT_SPIN, MPFROMLONG(up ? TRUE : FALSE), 0, 0, {}});
}

void typeText(HWND mle, const std::string& text) {
    controlTextEdited(mle, text);
}

void pressEnter(HWND dialog) {
    // Any window inside the dialog will do, as the key is addressed to its top-level frame.
    driverPostInput(QMSG{topLevelFrameOf(dialog), WM_DLGINPUT_KEY, kKeyEnter, 0, 0, {}});
}

void pressEscape(HWND dialog) {
    driverPostInput(QMSG{topLevelFrameOf(dialog), WM_DLGINPUT_KEY, kKeyEscape, 0, 0, {}});
}

bool isChecked(HWND button) {
    const ControlState* c = findControl(button);
    return c && c->checked;
}

LONG spinValue(HWND spin) {
    const ControlState* c = findControl(spin);
    // A handle that is not a control gives 0, the same as a field whose value is 0.
    return c ? c->value : 0;
}

void setDialogIdleHook(std::function<void(HWND)> hook) {
    // An empty function takes the hook away, and the loop waits for events again.
    idleHook() = std::move(hook);
}

} // namespace platform::pm::testing
