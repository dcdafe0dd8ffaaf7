// Activation, focus and input: where the mouse and the keyboard go, the
// accelerators on the way, and the window facts input handlers ask about.
#include "platform/pm/core_state.h"

#include "platform/clock.h"
#include "platform/pm/accel.h"
#include "platform/pm/control.h"
#include "platform/pm/menu.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace platform::pm {
namespace {

// Decides which window receives each mouse and key event, and keeps the active frame and the focus
// window in the shared state. The driver entry points find a target and post through queueInput;
// keys first pass the accelerators. Focus changes from the desktop and from the program meet in
// changeFocus, which updates the state before it sends messages, while forgetInputStateOf clears a
// dying window without any. Sent messages run program code that may destroy windows, so handles
// are looked up again after a send.
ULONG inputTime() {
    return static_cast<ULONG>(platform::clock().millisecondsSinceBoot());
}

// The pointer position is read when the message is queued, so a mouse handler must update
// state().pointer first; key messages carry the last position recorded.
void queueInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    driverPostInput(QMSG{hwnd, msg, mp1, mp2, inputTime(), state().pointer});
}

// A window counts as inside itself. The walk up ends at the first parent handle that findWindow
// does not know.
bool isInside(HWND hwnd, HWND ancestor) {
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent))
        if (w->hwnd == ancestor) return true;
    return false;
}

// The window that takes the focus when `frame` becomes active.
HWND focusTargetOf(HWND frame) {
    State& s = state();
    // The remembered window may have been destroyed or moved to another frame since, so it counts
    // only while it still exists under this frame. Otherwise the client takes the focus, and a
    // frame without a client takes it itself.
    if (auto it = s.lastFocus.find(frame); it != s.lastFocus.end())
        if (findWindow(it->second) && isInside(it->second, frame)) return it->second;
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    return client ? client : frame;
}

// The frame a window belongs to for activation: its top-level frame, or the
// top-level window itself (a dialog made without a frame).
HWND activationFrameOf(HWND hwnd) {
    if (const HWND frame = topLevelFrameOf(hwnd)) return frame;
    Window* w = findWindow(hwnd);
    while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT)
        w = findWindow(w->parent);
    // A window that lives under HWND_OBJECT has no activation frame and yields NULLHANDLE, as an
    // unknown handle does; WinSetFocus and WinSetActiveWindow refuse on that answer.
    return w && w->parent == HWND_DESKTOP ? w->hwnd : NULLHANDLE;
}

// The deepest visible window under a point of `hwnd`, and the point in it.
HWND windowAt(HWND hwnd, POINTL& at) {
    Window* w = findWindow(hwnd);
    if (!w) return hwnd;
    // Runs from the back of the list, so where children overlap the later one gets the point.
    // Hidden children and menu windows are passed over.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = findWindow(*it);
        if (!c || !c->visible || isMenuWindow(c->hwnd)) continue;
        // The right and top edges are exclusive. For a child at (20, 10) of size 100 by 50, the
        // point (50, 40) is inside and becomes (30, 30) for the next level, while x = 120 already
        // misses.
        if (at.x >= c->x && at.x < c->x + c->cx && at.y >= c->y && at.y < c->y + c->cy) {
            at.x -= c->x;
            at.y -= c->y;
            return windowAt(c->hwnd, at);
        }
    }
    return hwnd;
}

ULONG buttonMessage(int button, MouseAction action) {
    const bool second = button == 2;
    switch (action) {
    case MouseAction::Down: return second ? WM_BUTTON2DOWN : WM_BUTTON1DOWN;
    case MouseAction::Up: return second ? WM_BUTTON2UP : WM_BUTTON1UP;
    case MouseAction::DoubleClick: return second ? WM_BUTTON2DBLCLK : WM_BUTTON1DBLCLK;
    }
    return WM_NULL;
}

USHORT shortOf(LONG v) {
    // Clamping keeps a far coordinate at the edge instead of letting it wrap: 40000 becomes 32767,
    // not -25536. Negative values keep their 16-bit pattern, so -5 travels as 0xFFFB.
    return static_cast<USHORT>(static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767)));
}

// The physical key, as far as it is known: Shift may change the character
// between press and release.
ULONG keyIdentity(const KeyEvent& key) {
    // The high bits keep the three kinds of number apart: scan code 0x1E gives 0x2001E, virtual
    // key 0x1E gives 0x1001E. driverKey fills in a missing scan code first, so the other forms
    // serve keys for which fallbackScanCode has no answer.
    if (key.scan) return 0x20000u | key.scan;
    return key.vkey ? 0x10000u | key.vkey : key.ch;
}

} // namespace

POINTL screenOriginOf(HWND hwnd) {
    POINTL origin;
    // Window positions are relative to the parent, so they add up: a child at (20, 10) in a frame
    // at (100, 200) starts at (120, 210).
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        origin.x += w->x;
        origin.y += w->y;
        if (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT) break;
    }
    return origin;
}

void changeFocus(HWND newFocus, bool fromDesktop) {
    State& s = state();
    const HWND oldFocus = s.focus;
    const HWND oldFrame = s.active;
    const HWND newFrame = newFocus ? activationFrameOf(newFocus) : NULLHANDLE;
    if (oldFocus == newFocus && oldFrame == newFrame) return;
    // Both fields change before the first message, so a handler that asks for the focus or the
    // active window gets the new answer, and a nested call starts from the new state.
    s.focus = newFocus;
    s.active = newFrame;
    if (newFrame) s.lastFocus[newFrame] = newFocus;
    // The order is focus lost, frame deactivated, frame activated, focus gained. Every handle is
    // checked just before its send because an earlier handler may have destroyed that window.
    if (oldFocus != newFocus && findWindow(oldFocus))
        WinSendMsg(oldFocus, WM_FOCUSCHANGE, MPFROMHWND(newFocus), MPFROM2SHORT(FALSE, 0));
    if (oldFrame != newFrame) {
        if (findWindow(oldFrame))
            WinSendMsg(oldFrame, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(newFrame));
        if (findWindow(newFrame))
            WinSendMsg(newFrame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(oldFrame));
    }
    if (oldFocus != newFocus && findWindow(newFocus))
        WinSendMsg(newFocus, WM_FOCUSCHANGE, MPFROMHWND(oldFocus), MPFROM2SHORT(TRUE, 0));
    // A control given the focus by the program: its view takes the keys too.
    if (!fromDesktop && s.driver && s.focus == newFocus && findControl(newFocus))
        s.driver->controlFocused(newFocus);
    // A change that came from the desktop is not reported back to the driver, which would echo it.
    // Otherwise the driver hears of the new frame, or of the old one's deactivation if no new
    // frame is left.
    if (fromDesktop || oldFrame == newFrame || !s.driver) return;
    if (newFrame && findWindow(newFrame))
        s.driver->frameActivated(newFrame);
    else if (oldFrame && findWindow(oldFrame))
        s.driver->frameDeactivated(oldFrame);
}

void forgetInputStateOf(HWND hwnd) {
    State& s = state();
    // A window that goes takes the focus with it without messages: the
    // desktop says who is active next.
    if (s.active == hwnd) {
        s.active = 0;
        s.focus = 0;
    } else if (s.focus == hwnd) {
        // Losing just the focus window leaves its frame active, so the frame itself takes the
        // focus.
        s.focus = findWindow(s.active) ? s.active : 0;
    }
    // The window may be a key, as a frame, or a value, as the remembered focus of some frame; both
    // kinds of entry must go.
    s.lastFocus.erase(hwnd);
    std::erase_if(s.lastFocus, [hwnd](const auto& e) { return e.second == hwnd; });
    if (s.pressedFrame == hwnd) s.pressedFrame = 0;
    if (s.popup) {
        // Losing the popup's root menu or its owner ends the whole popup; a submenu is merely
        // struck from the open ones.
        if (s.popup->menu == hwnd || s.popup->owner == hwnd)
            closePopupMenu();
        else
            std::erase(s.popup->openSubmenus, hwnd);
    }
    // Tracking on a vanished frame ends as finished but not accepted.
    if (s.track && s.track->frame == hwnd) {
        s.track->frame = 0;
        s.track->done = true;
        s.track->accepted = false;
    }
}

UCHAR fallbackScanCode(USHORT vkey, USHORT ch) {
    switch (vkey) {
    case VK_ESC: return 0x01;
    case VK_BACKSPACE: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_NEWLINE: return 0x1C;
    case VK_CTRL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_ALT: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPSLOCK: return 0x3A;
    case VK_F1: return 0x3B;
    case VK_F2: return 0x3C;
    case VK_F3: return 0x3D;
    case VK_F4: return 0x3E;
    case VK_F5: return 0x3F;
    case VK_F6: return 0x40;
    case VK_F7: return 0x41;
    case VK_F8: return 0x42;
    case VK_F9: return 0x43;
    case VK_F10: return 0x44;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PAGEUP: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_PAGEDOWN: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_CONTEXTMENU: return 0x5D;
    // Shares its code with VK_NEWLINE, so the virtual key in WM_CHAR is what tells the two Enter
    // keys apart.
    case VK_ENTER: return 0x1C;
    default: break;
    }
    // Letters and digits by their place on a PC keyboard.
    static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // The code of the first key in each row; the others follow in sequence. 'T' is lowered to 't',
    // found at index 4 of the second row, and gives 0x10 + 4 = 0x14.
    static const UCHAR firsts[] = {0x02, 0x10, 0x1E, 0x2C};
    const char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    // strchr also finds the terminating zero, so without the test on `lower` a key with no
    // character would match at index 10 of the digit row and get 0x0C.
    for (int r = 0; r < 4; ++r)
        if (const char* at = lower ? std::strchr(rows[r], lower) : nullptr)
            return static_cast<UCHAR>(firsts[r] + (at - rows[r]));
    return ch ? 0x39 : 0; // some key: not nothing
}

void driverFrameActivated(HWND frame, bool active) {
    State& s = state();
    if (!findWindow(frame)) return;
    if (active) {
        if (s.active != frame) changeFocus(focusTargetOf(frame), true);
    } else if (s.active == frame) {
        changeFocus(NULLHANDLE, true);
    }
}

void driverMouseButton(HWND frame, POINTL inFrame, int button, MouseAction action, USHORT kc) {
    State& s = state();
    Window* fw = findWindow(frame);
    if (!fw || (button != 1 && button != 2)) return;
    const POINTL origin = screenOriginOf(frame);
    s.pointer = POINTL{origin.x + inFrame.x, origin.y + inFrame.y};
    // Button 1 is bit 1 and button 2 is bit 2. A double click counts as a press here, so its
    // release finds the bit set.
    const unsigned bit = 1u << (button - 1);
    if (action == MouseAction::Up) {
        s.buttonsHeld &= ~bit;
    } else {
        s.buttonsHeld |= bit;
        s.pressedFrame = frame;
    }
    WinSendMsg(frame, WM_HITTEST, MPFROM2SHORT(shortOf(inFrame.x), shortOf(inFrame.y)), 0);
    // WM_HITTEST is sent, not queued, so its handler has already run and may have destroyed the
    // frame.
    if (!findWindow(frame)) return;
    POINTL at = inFrame;
    const HWND target = windowAt(frame, at);
    queueInput(target, buttonMessage(button, action), MPFROM2SHORT(shortOf(at.x), shortOf(at.y)),
               MPFROM2SHORT(HT_NORMAL, static_cast<USHORT>(kc & (KC_SHIFT | KC_CTRL | KC_ALT))));
}

void driverKey(const KeyEvent& key) {
    State& s = state();
    HWND target = s.focus ? s.focus : s.active;
    // The frame the event names wins over the recorded focus when the two disagree, so the key
    // goes where the desktop delivered it.
    if (key.frame && findWindow(key.frame) && activationFrameOf(target) != key.frame)
        target = focusTargetOf(key.frame);
    if (!findWindow(target)) return;
    KeyEvent k = key;
    if (!k.scan) k.scan = fallbackScanCode(k.vkey, k.ch);
    const ULONG identity = keyIdentity(k);
    // The release of a key taken as a command is swallowed, so no window sees a KC_KEYUP without
    // its press. The next line likewise drops a release whose press was never passed on as
    // WM_CHAR.
    if (key.up && s.consumedKeys.erase(identity)) return;
    if (key.up && !s.keysDown.erase(identity)) return;

    if (!key.up) {
        // The accelerators of the focus window's frame, then of its owners'
        // (a dialog's keys, then its program's).
        std::vector<HWND> chain;
        // Stops after eight frames or at the first one met twice, so owners that form a ring
        // cannot hang the search.
        for (HWND frame = activationFrameOf(target); frame && chain.size() < 8;
             frame = activationFrameOf(WinQueryWindow(frame, QW_OWNER))) {
            if (std::find(chain.begin(), chain.end(), frame) != chain.end()) break;
            chain.push_back(frame);
        }
        // The first match wins, so a dialog's own accelerator hides the same key in its owner's
        // table.
        for (HWND frame : chain) {
            const AccelTable* table =
                accelTableOf(WinQueryAccelTable(WinQueryAnchorBlock(HWND_DESKTOP), frame));
            if (!table) continue;
            const KeyPress press{key.ch, key.vkey, key.shift, key.ctrl, key.alt, false};
            if (auto m = translateAccelerator(*table, frame, press)) {
                s.consumedKeys.insert(identity);
                queueInput(m->hwnd, m->msg, m->mp1, m->mp2);
                return;
            }
        }
        // The help key asks the focus window, which passes it up to the help manager.
        if (key.vkey == VK_F1 && !key.shift && !key.ctrl && !key.alt) {
            s.consumedKeys.insert(identity);
            const Window* tw = findWindow(target);
            queueInput(target, WM_HELP, MPFROMSHORT(static_cast<USHORT>(tw->id)),
                       MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return;
        }
        // The system key that closes a window.
        if (key.vkey == VK_F4 && key.alt && !key.ctrl && !key.shift) {
            if (const HWND frame = activationFrameOf(target)) {
                s.consumedKeys.insert(identity);
                queueInput(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                           MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
                return;
            }
        }
    }

    USHORT flags = 0;
    if (key.ch) flags |= KC_CHAR;
    if (key.vkey) flags |= KC_VIRTUALKEY;
    const UCHAR scan = k.scan;
    if (scan) flags |= KC_SCANCODE;
    // Recorded just for presses that go out as WM_CHAR; automatic repeats insert the same identity
    // again without effect.
    if (!key.up) s.keysDown.insert(identity);
    if (key.shift) flags |= KC_SHIFT;
    if (key.ctrl) flags |= KC_CTRL;
    if (key.alt) flags |= KC_ALT;
    if (key.up) flags |= KC_KEYUP;
    if (key.repeat && !key.up) flags |= KC_PREVDOWN;
    // For a plain 'a' with scan code 0x1E and no virtual key, the flags are 0x0005 and the high
    // word is 0x1E01, so mp1 is 0x1E010005.
    const MPARAM mp1 = MPFROM2SHORT(flags, MAKEUSHORT(1, scan));
    const MPARAM mp2 = MPFROM2SHORT(key.ch, key.vkey);
    // A direct send runs the window procedure before driverKey returns; a queued key waits its
    // turn behind earlier input.
    if (key.now)
        WinSendMsg(target, WM_CHAR, mp1, mp2);
    else
        queueInput(target, WM_CHAR, mp1, mp2);
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    const HWND frame = activationFrameOf(hwnd);
    if (!frame) return FALSE;
    // Activating the frame that is already active leaves the focus where it is, even if `hwnd`
    // names another child.
    if (state().active == frame) return TRUE;
    changeFocus(focusTargetOf(frame), false);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND) {
    return state().active;
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
    // Clearing the focus also leaves no frame active, since changeFocus derives the frame from the
    // focus window.
    if (hwndNewFocus == NULLHANDLE) {
        changeFocus(NULLHANDLE, false);
        return TRUE;
    }
    if (!findWindow(hwndNewFocus) || !activationFrameOf(hwndNewFocus)) return FALSE;
    changeFocus(hwndNewFocus, false);
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    return state().focus;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    if (hwndNewOwner != NULLHANDLE && hwndNewOwner != HWND_DESKTOP && hwndNewOwner != HWND_OBJECT &&
        !findWindow(hwndNewOwner))
        return FALSE;
    w->owner = hwndNewOwner;
    if (w->isFrame && w->parent == HWND_DESKTOP && state().driver) {
        HWND ownerFrame = topLevelFrameOf(hwndNewOwner);
        // An owner inside the frame itself would make the frame its own owner, so the driver is
        // told of none.
        if (ownerFrame == hwnd) ownerFrame = NULLHANDLE;
        state().driver->frameOwnerChanged(hwnd, ownerFrame);
    }
    return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, char* pch) {
    const Window* w = findWindow(hwnd);
    if (!w || !pch || cchMax <= 0) return 0;
    // cchMax includes the terminator: \"#4\" with cchMax 2 copies \"#\" and answers 1. The check
    // above keeps the subtraction from wrapping.
    const std::size_t n =
        std::min<std::size_t>(w->cls.size(), static_cast<std::size_t>(cchMax) - 1);
    std::memcpy(pch, w->cls.data(), n);
    pch[n] = '\0';
    return static_cast<LONG>(n);
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    const Window* w = findWindow(hwnd);
    if (!w) return 0;
    assert(index == QWS_ID && "WinQueryWindowUShort knows only QWS_ID");
    // Where assertions are compiled out, an unsupported index answers 0, the same as an unknown
    // window.
    return index == QWS_ID ? static_cast<USHORT>(w->id) : 0;
}
