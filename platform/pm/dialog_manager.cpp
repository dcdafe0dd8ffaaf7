// The dialog manager: templates and the controls made from them, the modal
// loop, the keyboard focus among a frame's controls, and default dialog
// processing (the keys of a dialog and what ends it). The controls
// themselves are the control_*.cpp files'.
#include "platform/pm/dialog.h"
#include "platform/pm/input.h"

#include "platform/pm/control.h"
#include "platform/pm/core_state.h"
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform::pm {
namespace {

struct DialogState {
    PFNWP proc = nullptr;
    PFNWP frameProc = nullptr; // the frame's own procedure, below ours
    bool inLoop = false;
    bool dismissed = false;
    ULONG result = 0;
};

std::map<HWND, DialogState>& dialogs() {
    static std::map<HWND, DialogState> table;
    return table;
}
// The control of each frame that has, or last had, the focus.
std::map<HWND, HWND>& focusByFrame() {
    static std::map<HWND, HWND> table;
    return table;
}
std::map<std::pair<HMODULE, ULONG>, std::unique_ptr<DialogTemplate>>& templates() {
    static std::map<std::pair<HMODULE, ULONG>, std::unique_ptr<DialogTemplate>> table;
    return table;
}
std::function<void(HWND)>& idleHook() {
    static std::function<void(HWND)> hook;
    return hook;
}

DialogState* dialog(HWND hwnd) {
    auto it = dialogs().find(hwnd);
    return it == dialogs().end() ? nullptr : &it->second;
}

MRESULT dialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DialogState* d = dialog(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const PFNWP proc = d->proc;
    const MRESULT answer = proc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        dialogs().erase(hwnd);
        focusByFrame().erase(hwnd);
    }
    return answer;
}

LONG unitsToPixels(HWND hwnd, LONG units, bool vertical) {
    const HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm;
    const bool ok = hps && GpiQueryFontMetrics(hps, sizeof fm, &fm);
    if (hps) WinReleasePS(hps);
    const LONG perFour = ok ? fm.lAveCharWidth : 4;
    const LONG perEight = ok ? fm.lMaxBaselineExt : 8;
    const long long pixels = vertical ? static_cast<long long>(units) * perEight / 8
                                      : static_cast<long long>(units) * perFour / 4;
    return static_cast<LONG>(pixels);
}

HWND firstFocusable(HWND frame) {
    Window* f = findWindow(frame);
    if (!f) return NULLHANDLE;
    for (HWND child : f->children) {
        const Control* c = findControl(child);
        if (c && c->takesFocus() && isEnabled(child)) return child;
    }
    return NULLHANDLE;
}

// ---------------------------------------------------------------------------
// Default dialog processing: the keys of a frame with controls
//
// Tab and Shift+Tab go through the WS_TABSTOP controls in the order they
// were made, a radio group entered at its checked button. An arrow key the
// control does not use itself moves within its group (a WS_GROUP control
// up to the next one, round at the ends), checking an automatic radio
// button it arrives at. Alt with a mnemonic letter, or the letter alone
// where the focus takes no characters, chooses the control whose text marks
// that letter with "~": a button is clicked (a check box or radio button
// takes the focus too), a static text gives the focus to the control after
// it. Enter presses the push button with the focus, else the default one;
// Esc is Cancel. The focus never leaves the top-level frame.

HWND defaultButtonOf(HWND frame) {
    Window* f = findWindow(frame);
    if (!f) return NULLHANDLE;
    // Depth first: the alarm window's button lives in its client.
    for (HWND child : f->children) {
        if (isDefaultButton(child)) return child;
        if (HWND inner = defaultButtonOf(child)) return inner;
    }
    return NULLHANDLE;
}

// Enter presses the push button that has the focus, else the default one.
// The button Enter presses in a frame: the focused push button, else the
// default one; none when it cannot be pressed.
HWND enterButtonOf(HWND frame) {
    HWND target = controlFocus(frame);
    if (!isPushButton(target)) target = defaultButtonOf(frame);
    if (!target || !isEnabled(target) || !WinIsWindowVisible(target)) return NULLHANDLE;
    return target;
}

bool enterPressesAButton(HWND frame) {
    return enterButtonOf(frame) != NULLHANDLE;
}

bool pressEnterIn(HWND frame) {
    const HWND target = enterButtonOf(frame);
    if (!target) return false;
    WinSendMsg(target, BM_CLICK, 0, 0);
    return true;
}

void cancel(HWND dialog) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

// A frame that is no dialog (a client with controls) still presses its
// buttons with Enter.
std::optional<MRESULT> frameKeyHandler(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg != WM_DLGINPUT_KEY) return std::nullopt;
    if (LONGFROMMP(mp1) == kKeyEnter) pressEnterIn(hwnd);
    return MRESULT{0};
}

// The controls inside a window, in the order they were made (depth first).
void collectControls(HWND hwnd, std::vector<HWND>& out) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    for (HWND child : w->children) {
        if (findControl(child)) out.push_back(child);
        collectControls(child, out);
    }
}

std::vector<HWND> controlsIn(HWND frame) {
    std::vector<HWND> all;
    collectControls(frame, all);
    return all;
}

// Shown (as far as its frame goes) and enabled.
bool available(HWND hwnd) {
    if (!isEnabled(hwnd)) return false;
    for (Window* w = findWindow(hwnd); w && !(w->isFrame && w->parent == HWND_DESKTOP);
         w = findWindow(w->parent))
        if (!w->visible) return false;
    return findWindow(hwnd) != nullptr;
}

bool canFocus(HWND hwnd) {
    const Control* c = findControl(hwnd);
    return c && c->takesFocus() && available(hwnd);
}

bool isButtonKind(HWND hwnd) {
    const Control* c = findControl(hwnd);
    return c && (c->kind == ControlKind::PushButton || c->kind == ControlKind::CheckBox ||
                 c->kind == ControlKind::RadioButton);
}

// A radio group is entered at its checked button.
HWND groupEntry(HWND hwnd) {
    if (!isRadioButton(hwnd)) return hwnd;
    for (HWND r : radioGroupOf(hwnd))
        if (WinSendMsg(r, BM_QUERYCHECK, 0, 0) != 0 && canFocus(r)) return r;
    return hwnd;
}

// Where Tab (forward) or Shift+Tab goes from `from` (NULLHANDLE: from the
// frame itself); NULLHANDLE when nowhere else.
HWND tabTarget(HWND frame, HWND from, bool forward) {
    const std::vector<HWND> all = controlsIn(frame);
    const auto n = static_cast<long>(all.size());
    const auto at = std::find(all.begin(), all.end(), from);
    long i = at != all.end() ? static_cast<long>(at - all.begin()) : (forward ? -1 : n);
    for (long step = 0; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        const HWND c = all[static_cast<std::size_t>(i)];
        if (!(styleOf(c) & WS_TABSTOP) || !canFocus(c)) continue;
        const HWND entry = groupEntry(c);
        if (entry != from) return entry;
    }
    return NULLHANDLE;
}

// The next (or previous) control of the group of `from` that can take the
// focus, round at the group's ends.
HWND groupNeighbour(HWND from, bool forward) {
    Window* w = findWindow(from);
    Window* p = w ? findWindow(w->parent) : nullptr;
    if (!p) return NULLHANDLE;
    const std::vector<HWND>& siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), from);
    if (at == siblings.end()) return NULLHANDLE;
    auto first = at;
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !(styleOf(*last) & WS_GROUP))
        ++last;
    const std::vector<HWND> group(first, last);
    const auto n = static_cast<long>(group.size());
    long i = static_cast<long>(at - first);
    for (long step = 1; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        if (canFocus(group[static_cast<std::size_t>(i)])) return group[static_cast<std::size_t>(i)];
    }
    return NULLHANDLE;
}

// The control whose mnemonic is `ch`, searched from the one after `from`
// round the frame (so that controls sharing a letter take turns).
bool chooseMnemonic(HWND frame, HWND from, char ch) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const std::vector<HWND> all = controlsIn(frame);
    const auto n = static_cast<long>(all.size());
    const auto at = std::find(all.begin(), all.end(), from);
    const long start = at != all.end() ? static_cast<long>(at - all.begin()) : -1;
    for (long step = 1; step <= n; ++step) {
        const long i = ((start + step) % n + n) % n;
        const HWND c = all[static_cast<std::size_t>(i)];
        const Window* w = findWindow(c);
        if (!w || mnemonicOf(w->text) != ch || !available(c)) continue;
        if (!findControl(c)->takesFocus()) {
            // A static text names the control made after it.
            for (long j = i + 1; j < n; ++j)
                if (canFocus(all[static_cast<std::size_t>(j)])) {
                    setControlFocus(all[static_cast<std::size_t>(j)]);
                    return true;
                }
            continue;
        }
        if (isButtonKind(c)) {
            if (!isPushButton(c)) setControlFocus(c);
            WinSendMsg(c, BM_CLICK, 0, 0);
        } else {
            setControlFocus(c);
        }
        return true;
    }
    return false;
}

// What a control left of its keys, for the dialog (WinDefWindowProc's part).
std::optional<MRESULT> controlCharHandler(HWND hwnd, ULONG, MPARAM mp1, MPARAM mp2) {
    if (!findControl(hwnd)) return std::nullopt;
    if (dialogNavigationKey(hwnd, mp1, mp2)) return MRESULT{TRUE};
    return std::nullopt;
}

} // namespace

// Enter and Esc typed into a control (or the dialog itself) are the
// dialog's, unless the control keeps Enter (an editable multi-line field,
// a list box): they go to its frame's default processing as our input.
// Tab and Shift+Tab move the focus at once, whatever the control.
bool dialogKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!keyDown(mp1)) return false;
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT vkey = SHORT2FROMMP(mp2);
    if ((vkey == VK_TAB || vkey == VK_BACKTAB) && !(flags & (KC_CTRL | KC_ALT))) {
        const bool forward = vkey == VK_TAB && !(flags & KC_SHIFT);
        const HWND from = findControl(hwnd) ? hwnd : NULLHANDLE;
        if (const HWND to = tabTarget(topLevelFrameOf(hwnd), from, forward)) setControlFocus(to);
        return true;
    }
    ULONG key = 0;
    if (vkey == VK_NEWLINE || vkey == VK_ENTER) key = kKeyEnter;
    if (vkey == VK_ESC) key = kKeyEscape;
    const Control* c = findControl(hwnd);
    if (!key || (key == kKeyEnter && c && c->keepsEnter())) return false;
    driverPostInput(QMSG{topLevelFrameOf(hwnd), WM_DLGINPUT_KEY, key, 0, 0, {}});
    return true;
}

bool dialogNavigationKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const HWND frame = topLevelFrameOf(hwnd);
    if ((flags & KC_KEYUP) || (flags & KC_CTRL) || !frame) return false;
    const Control* c = findControl(hwnd);
    const HWND from = c ? hwnd : NULLHANDLE;
    const USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    if (vkey == VK_LEFT || vkey == VK_RIGHT || vkey == VK_UP || vkey == VK_DOWN) {
        if (!c || (flags & KC_ALT) || c->takesArrow(vkey)) return false;
        const HWND to = groupNeighbour(hwnd, vkey == VK_RIGHT || vkey == VK_DOWN);
        if (!to) return false;
        setControlFocus(to);
        if (isAutoRadioButton(to)) WinSendMsg(to, BM_CLICK, 0, 0);
        return true;
    }
    const auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF);
    if (!(flags & KC_CHAR) || ch <= ' ' || ch == 0x7F) return false;
    if (!(flags & KC_ALT) && c && c->takesCharacters()) return false;
    return chooseMnemonic(frame, from, static_cast<char>(ch));
}

void driverDialogKey(HWND frame, DialogKey key) {
    frame = topLevelFrameOf(frame);
    const bool enter = key == DialogKey::Enter;
    if (!dialog(frame) && !(enter && enterPressesAButton(frame))) {
        // A frame that is no dialog and has no button for the key: it is the
        // focus window's as any other key (the logging window's Esc stops a
        // listing), and arrives there as the WM_CHAR it was.
        HWND target = WinQueryFocus(HWND_DESKTOP);
        if (!target || topLevelFrameOf(target) != frame)
            target = WinWindowFromID(frame, FID_CLIENT);
        if (!target) return;
        const USHORT flags = KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE;
        driverPostInput(QMSG{target,
                             WM_CHAR,
                             MPFROM2SHORT(flags, MAKEUSHORT(1, enter ? 0x1C : 0x01)),
                             MPFROM2SHORT(enter ? '\r' : 27, enter ? VK_NEWLINE : VK_ESC),
                             0,
                             {}});
        return;
    }
    driverPostInput(
        QMSG{frame, WM_DLGINPUT_KEY, key == DialogKey::Enter ? kKeyEnter : kKeyEscape, 0, 0, {}});
}

void installDialogDefaults() {
    static bool installed = false;
    if (installed) return;
    setDefaultHandler(WM_DLGINPUT_KEY, frameKeyHandler);
    setDefaultHandler(WM_CHAR, controlCharHandler);
    installed = true;
}

// ---------------------------------------------------------------------------
// The focus among a frame's controls

void setControlFocus(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame || !findControl(hwnd)) return;
    focusByFrame()[frame] = hwnd;
    // The window system gives it the focus when its frame is next active
    // (at once when it is active now, and the views hear of it from the
    // focus change); the frame is not activated for it.
    State& s = state();
    if (s.active == frame && s.focus != hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        return;
    }
    if (s.active != frame) s.lastFocus[frame] = hwnd;
    s.driver->controlFocused(hwnd);
}

HWND controlFocus(HWND frame) {
    auto it = focusByFrame().find(frame);
    return it == focusByFrame().end() || !findWindow(it->second) ? NULLHANDLE : it->second;
}

void centreOnScreen(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return;
    const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(hwnd, NULLHANDLE, (w - swp.cx) / 2, (h - swp.cy) / 2, 0, 0, SWP_MOVE);
}

void driverControlFocused(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame || !findControl(hwnd)) return;
    focusByFrame()[frame] = hwnd;
    // The keys go where the user put the focus: in the active frame the
    // window system's focus moves too (the views already show it).
    State& s = state();
    if (s.active != frame)
        s.lastFocus[frame] = hwnd;
    else if (s.focus != hwnd)
        changeFocus(hwnd, true);
}

// Enter goes to the push button that has the focus, so keep track.
void controlGainedFocus(HWND hwnd) {
    focusByFrame()[topLevelFrameOf(hwnd)] = hwnd;
}

void controlGone(HWND hwnd) {
    for (auto& [frame, focus] : focusByFrame())
        if (focus == hwnd) focus = NULLHANDLE;
}

// ---------------------------------------------------------------------------
// Templates and dialog units

void registerDialogTemplate(HMODULE hmod, ULONG id, DialogTemplate dialog) {
    templates()[{hmod, id}] = std::make_unique<DialogTemplate>(std::move(dialog));
}

const DialogTemplate* findDialogTemplate(HMODULE hmod, ULONG id) {
    auto it = templates().find({hmod, id});
    return it == templates().end() ? nullptr : it->second.get();
}

void forgetModuleDialogs(HMODULE hmod) {
    std::erase_if(templates(), [hmod](const auto& e) { return e.first.first == hmod; });
}

LONG dialogUnitsToPixelsX(HWND hwnd, LONG units) {
    return unitsToPixels(hwnd, units, false);
}
LONG dialogUnitsToPixelsY(HWND hwnd, LONG units) {
    return unitsToPixels(hwnd, units, true);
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
    const HWND frame = WinCreateStdWindow(parent, tmpl.style & ~WS_VISIBLE, &flags, nullptr,
                                          tmpl.title.c_str(), 0, hmod, idDlg, nullptr);
    if (!frame) return NULLHANDLE;
    // The desktop keeps a dialog with its owner's window.
    WinSetOwner(frame, hwndOwner);
    if (!tmpl.font.empty())
        WinSetPresParam(frame, PP_FONTNAMESIZE, static_cast<ULONG>(tmpl.font.size() + 1),
                        tmpl.font.c_str());

    DialogState d;
    d.proc = pfnDlgProc;
    d.frameProc = WinSubclassWindow(frame, dialogFrameProc);
    dialogs()[frame] = d;

    const auto px = [frame](LONG u) { return dialogUnitsToPixelsX(frame, u); };
    const auto py = [frame](LONG u) { return dialogUnitsToPixelsY(frame, u); };
    WinSetWindowPos(frame, NULLHANDLE, px(tmpl.x), py(tmpl.y), px(tmpl.cx), py(tmpl.cy),
                    SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
    for (const DialogItem& item : tmpl.items) {
        const HWND c = WinCreateWindow(
            frame, item.cls.c_str(), item.text.c_str(), item.style & ~WS_VISIBLE, px(item.x),
            py(item.y), px(item.cx), py(item.cy), frame, HWND_TOP, item.id, nullptr, nullptr);
        assert(c && "a dialog template names a control class that does not exist");
        if (!c) continue;
        if (!item.font.empty())
            WinSetPresParam(c, PP_FONTNAMESIZE, static_cast<ULONG>(item.font.size() + 1),
                            item.font.c_str());
        if (item.style & WS_VISIBLE) WinShowWindow(c, TRUE);
    }
    const HWND focus = firstFocusable(frame);
    if (focus) setControlFocus(focus);
    WinSendMsg(frame, WM_INITDLG, MPFROMHWND(focus), MPFROMP(pCreateParams));
    if (WinIsWindow(0, frame) && (tmpl.style & WS_VISIBLE)) WinShowWindow(frame, TRUE);
    return WinIsWindow(0, frame) ? frame : NULLHANDLE;
}

ULONG WinProcessDlg(HWND hwndDlg) {
    DialogState* d = dialog(hwndDlg);
    if (!d) return DID_ERROR;
    d->inLoop = true;
    d->dismissed = false;
    const HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
    const bool disableOwner = owner && WinIsWindowEnabled(owner);
    if (disableOwner) WinEnableWindow(owner, FALSE);
    State& s = state();
    s.driver->dialogModal(hwndDlg, true);
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);

    ULONG result = DID_ERROR;
    for (;;) {
        d = dialog(hwndDlg);
        if (!d) break; // destroyed inside its own loop
        if (d->dismissed) {
            result = d->result;
            break;
        }
        QMSG m;
        s.driver->pollEvents();
        if (!takeMessage(&m, 0, 0, 0, true)) {
            if (idleHook()) {
                idleHook()(hwndDlg);
                continue;
            }
            if (!s.driver->waitForEvents(nextTimerDue()) && !takeMessage(&m, 0, 0, 0, false)) {
                std::fprintf(stderr, "WinProcessDlg: nothing can arrive; the dialog ends\n");
                break;
            }
            continue;
        }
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
    if (WinIsWindow(0, hwndDlg)) WinShowWindow(hwndDlg, FALSE);
    s.driver->dialogModal(hwndDlg, false);
    if (disableOwner && WinIsWindow(0, owner)) WinEnableWindow(owner, TRUE);
    return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    DialogState* d = dialog(hwndDlg);
    if (!d) return FALSE;
    d->dismissed = true;
    d->result = usResult;
    if (!d->inLoop) WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                const void* pCreateParams) {
    const HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    const ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return result;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DialogState* d = dialog(hwndDlg);
    const PFNWP frameProc = d ? d->frameProc : nullptr;
    switch (msg) {
    case WM_INITDLG: return FALSE;
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return 0;
    case WM_CLOSE:
        // Closing is Cancel, so the dialog procedure hears of it as such.
        cancel(hwndDlg);
        return 0;
    case WM_CHAR:
        // Keys typed while the dialog itself has the focus.
        if (dialogKey(hwndDlg, mp1, mp2) || dialogNavigationKey(hwndDlg, mp1, mp2)) return TRUE;
        return frameProc ? frameProc(hwndDlg, msg, mp1, mp2)
                         : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    case WM_DLGINPUT_KEY:
        if (LONGFROMMP(mp1) == kKeyEscape)
            cancel(hwndDlg);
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
    return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, char* pszText) {
    return static_cast<ULONG>(
        WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), lMaxText, pszText));
}

namespace platform::pm::testing {

void pressEnter(HWND dialog) {
    driverDialogKey(dialog, DialogKey::Enter);
}

void pressEscape(HWND dialog) {
    driverDialogKey(dialog, DialogKey::Escape);
}

void setDialogIdleHook(std::function<void(HWND)> hook) {
    idleHook() = std::move(hook);
}

} // namespace platform::pm::testing
