// The dialog manager: templates and the controls made from them, the modal
// loop, the keyboard focus among a frame's controls, and default dialog
// processing (the keys of a dialog and what ends it). The controls
// themselves are the control_*.cpp files'.
#include "platform/pm/dialog.h"

#include "platform/pm/control.h"
#include "platform/pm/core_state.h"
#include "platform/pm/gpi.h"
#include "platform/pm/presparam.h"

#include <cassert>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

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
bool pressEnterIn(HWND frame) {
    HWND target = controlFocus(frame);
    if (!isPushButton(target)) target = defaultButtonOf(frame);
    if (!target || !isEnabled(target) || !WinIsWindowVisible(target)) return false;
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

} // namespace

// Enter and Esc typed into a control (or the dialog itself) are the
// dialog's, unless the control keeps Enter (an editable multi-line field,
// a list box): they go to its frame's default processing as our input.
bool dialogKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!keyDown(mp1)) return false;
    const USHORT vkey = SHORT2FROMMP(mp2);
    ULONG key = 0;
    if (vkey == VK_NEWLINE || vkey == VK_ENTER) key = kKeyEnter;
    if (vkey == VK_ESC) key = kKeyEscape;
    const Control* c = findControl(hwnd);
    if (!key || (key == kKeyEnter && c && c->keepsEnter())) return false;
    driverPostInput(QMSG{topLevelFrameOf(hwnd), WM_DLGINPUT_KEY, key, 0, 0, {}});
    return true;
}

void driverDialogKey(HWND frame, DialogKey key) {
    driverPostInput(QMSG{topLevelFrameOf(frame),
                         WM_DLGINPUT_KEY,
                         key == DialogKey::Enter ? kKeyEnter : kKeyEscape,
                         0,
                         0,
                         {}});
}

void installDialogDefaults() {
    static bool installed = false;
    if (installed) return;
    setDefaultHandler(WM_DLGINPUT_KEY, frameKeyHandler);
    installed = true;
}

// ---------------------------------------------------------------------------
// The focus among a frame's controls

void setControlFocus(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame || !findControl(hwnd)) return;
    focusByFrame()[frame] = hwnd;
    // The window system gives it the focus when its frame is next active
    // (at once when it is active now); the frame is not activated for it.
    State& s = state();
    if (s.active == frame)
        WinSetFocus(HWND_DESKTOP, hwnd);
    else
        s.lastFocus[frame] = hwnd;
    s.driver->controlFocused(hwnd);
}

HWND controlFocus(HWND frame) {
    auto it = focusByFrame().find(frame);
    return it == focusByFrame().end() || !findWindow(it->second) ? NULLHANDLE : it->second;
}

void driverControlFocused(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame || !findControl(hwnd)) return;
    focusByFrame()[frame] = hwnd;
    state().lastFocus[frame] = hwnd;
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
    findWindow(frame)->owner = hwndOwner;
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
        if (dialogKey(hwndDlg, mp1, mp2)) return TRUE;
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
