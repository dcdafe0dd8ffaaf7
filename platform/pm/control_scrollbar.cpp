// Scroll bars: a position in a range and the thumb's size, set by the
// owner; what the user does (on the view, or keys sent to the bar) goes to
// the owner as WM_VSCROLL or WM_HSCROLL (scrollbar.h).
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"
#include "platform/pm/scrollbar.h"

#include <algorithm>

namespace platform::pm {
namespace {

// Keeps a scroll bar's range, position and thumb sizes and turns input on the bar into messages
// for its notify target. SBM_ messages write the fields, and describe() copies them out for
// display. Input comes either as a queued WM_CTLINPUT_SCROLL from the driver or as WM_CHAR, and
// both ways end in tellOwner. Neither changes the stored position: the bar moves only when
// SBM_SETPOS or SBM_SETSCROLLBAR arrives in answer.
class ScrollBar final : public Control {
  public:
    explicit ScrollBar(ULONG style)
        : Control(ControlKind::ScrollBar), vertical((style & SBS_VERT) != 0) {}
    void describe(ControlDescription& d) const override {
        d.vertical = vertical;
        d.value = position;
        d.lower = first;
        d.upper = last;
        d.thumbVisible = visible;
        d.thumbTotal = total;
    }
    bool takesFocus() const override { return false; }

    // std::clamp needs first <= last, which SBM_SETSCROLLBAR keeps. Until a range is set both are
    // 0, so any position becomes 0.
    SHORT clamp(LONG p) const { return static_cast<SHORT>(std::clamp<LONG>(p, first, last)); }

    const bool vertical;
    SHORT first = 0, last = 0, position = 0;
    USHORT visible = 0, total = 0;
};

void tellOwner(HWND hwnd, const ScrollBar& bar, USHORT command, SHORT position) {
    WinSendMsg(notifyTarget(hwnd), bar.vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(idOf(hwnd)),
               MPFROM2SHORT(static_cast<USHORT>(position), command));
}

// The command a key of the bar's direction stands for, or 0.
USHORT commandForKey(const ScrollBar& bar, USHORT vkey) {
    if (bar.vertical) {
        switch (vkey) {
        case VK_UP: return SB_LINEUP;
        case VK_DOWN: return SB_LINEDOWN;
        case VK_PAGEUP: return SB_PAGEUP;
        case VK_PAGEDOWN: return SB_PAGEDOWN;
        default: return 0;
        }
    }
    switch (vkey) {
    case VK_LEFT: return SB_LINELEFT;
    case VK_RIGHT: return SB_LINERIGHT;
    default: return 0;
    }
}

// A key sent to the bar: its press is the command, its release the end.
bool scrollKey(HWND hwnd, ScrollBar& bar, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (!(flags & KC_VIRTUALKEY)) return false;
    const USHORT command = commandForKey(bar, SHORT2FROMMP(mp2));
    // False lets WM_CHAR go on to the common handling, so a disabled bar or a key of the other
    // direction does not swallow the key.
    if (command == 0 || !isEnabled(hwnd)) return false;
    tellOwner(hwnd, bar, (flags & KC_KEYUP) ? SB_ENDSCROLL : command, bar.position);
    return true;
}

} // namespace

MRESULT scrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        createControl(hwnd, std::make_unique<ScrollBar>(cs ? cs->flStyle : styleOf(hwnd)));
        return 0;
    }
    ScrollBar* bar = controlOf<ScrollBar>(hwnd);
    // Scroll keys are tried before commonControlMessage, which could otherwise answer them first.
    if (msg == WM_CHAR && bar && scrollKey(hwnd, *bar, mp1, mp2)) return TRUE;
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    if (!bar) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case SBM_SETSCROLLBAR: {
        bar->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
        // An upside-down range shrinks to its lower end: 10 to 5 becomes 10 to 10. The range must
        // be stored before the position, because clamp reads it.
        bar->last = std::max(bar->first, static_cast<SHORT>(SHORT2FROMMP(mp2)));
        bar->position = bar->clamp(static_cast<SHORT>(SHORT1FROMMP(mp1)));
        controlChanged(hwnd);
        return TRUE;
    }
    case SBM_SETPOS:
        bar->position = bar->clamp(static_cast<SHORT>(SHORT1FROMMP(mp1)));
        controlChanged(hwnd);
        return TRUE;
    case SBM_QUERYPOS: return MRFROMSHORT(static_cast<USHORT>(bar->position));
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(static_cast<USHORT>(bar->first), static_cast<USHORT>(bar->last));
    case SBM_SETTHUMBSIZE:
        bar->visible = SHORT1FROMMP(mp1);
        bar->total = SHORT2FROMMP(mp1);
        controlChanged(hwnd);
        return TRUE;
    case WM_CTLINPUT_SCROLL: {
        if (!isEnabled(hwnd)) return 0;
        const auto command = static_cast<USHORT>(LONGFROMMP(mp1));
        const bool thumb = command == SB_SLIDERTRACK || command == SB_SLIDERPOSITION;
        // Just the two slider commands bring a position of their own, held within the range. Line
        // and page commands report the stored one, and the owner works out the new position.
        const SHORT position =
            thumb ? bar->clamp(static_cast<SHORT>(static_cast<USHORT>(mp2))) : bar->position;
        tellOwner(hwnd, *bar, command, position);
        return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void driverScrollBarAction(HWND bar, USHORT command, SHORT position) {
    // Commands outside the SB_ range are dropped. The rest are queued, so the owner hears of them
    // from its message loop and not inside the driver's call.
    if (command < SB_LINEUP || command > SB_ENDSCROLL) return;
    driverPostInput(QMSG{bar, WM_CTLINPUT_SCROLL, command, static_cast<USHORT>(position), 0, {}});
}

} // namespace platform::pm
