// Spin buttons: a numeric value between limits, with its own arrows at the
// field's right end (they wrap around at the limits) and the arrow keys.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"

#include <algorithm>
#include <cstdio>

namespace platform::pm {
namespace {

class SpinButton final : public Control {
  public:
    explicit SpinButton(ULONG style)
        : Control(ControlKind::SpinButton), readOnly((style & SPBS_READONLY) != 0) {}
    void describe(ControlDescription& d) const override {
        d.readOnly = readOnly;
        d.value = value;
        d.lower = lower;
        d.upper = upper;
    }
    // Up and down step it; a read-only field has no text to move in, so
    // the other arrows and letters are the dialog's.
    bool takesCharacters() const override { return !readOnly; }
    bool takesArrow(USHORT vkey) const override {
        return vkey == VK_UP || vkey == VK_DOWN ||
               (!readOnly && (vkey == VK_LEFT || vkey == VK_RIGHT));
    }

    bool readOnly = false; // moved only by its arrows
    LONG value = 0;
    LONG lower = 0;
    LONG upper = 100;
};

// Its own arrows wrap around at the limits, as the control always has.
LONG stepped(const SpinButton& s, LONG steps) {
    const long long span = static_cast<long long>(s.upper) - s.lower + 1;
    if (span <= 0) return s.value;
    long long v = static_cast<long long>(s.value) - s.lower + steps;
    v %= span;
    if (v < 0) v += span;
    return static_cast<LONG>(v + s.lower);
}

void spinTo(HWND hwnd, LONG value) {
    SpinButton* s = controlOf<SpinButton>(hwnd);
    if (!s || s->value == value) return;
    s->value = value;
    controlChanged(hwnd);
}

LONG arrowWidth(const Window& w) {
    return std::min<LONG>(w.cx, std::max<LONG>(10, w.cy * 2 / 3));
}

void arrowPressed(HWND hwnd, bool up) {
    SpinButton* s = controlOf<SpinButton>(hwnd);
    if (!s || !isEnabled(hwnd)) return;
    spinTo(hwnd, stepped(*s, up ? 1 : -1));
    notifyOwner(hwnd, up ? SPBN_UPARROW : SPBN_DOWNARROW);
}

} // namespace

MRESULT spinButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        createControl(hwnd, std::make_unique<SpinButton>(cs ? cs->flStyle : styleOf(hwnd)));
        return 0;
    }
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    SpinButton* s = controlOf<SpinButton>(hwnd);
    switch (msg) {
    case SPBM_SETLIMITS: {
        if (!s) return FALSE;
        s->upper = static_cast<LONG>(LONGFROMMP(mp1));
        s->lower = static_cast<LONG>(LONGFROMMP(mp2));
        if (s->value < s->lower) s->value = s->lower;
        if (s->value > s->upper) s->value = s->upper;
        controlChanged(hwnd);
        return TRUE;
    }
    case SPBM_QUERYLIMITS:
        if (s && mp1) *PVOIDFROMMP<LONG>(mp1) = s->upper;
        if (s && mp2) *PVOIDFROMMP<LONG>(mp2) = s->lower;
        return s ? TRUE : FALSE;
    case SPBM_SETCURRENTVALUE: {
        const auto v = static_cast<LONG>(LONGFROMMP(mp1));
        if (!s || v < s->lower || v > s->upper) return FALSE;
        spinTo(hwnd, v);
        return TRUE;
    }
    case SPBM_QUERYVALUE: {
        if (!s) return FALSE;
        // With a buffer size the value comes as the text the field shows.
        if (const USHORT size = SHORT1FROMMP(mp2); size > 0) {
            if (char* text = PVOIDFROMMP<char>(mp1))
                std::snprintf(text, size, "%ld", static_cast<long>(s->value));
        } else if (mp1) {
            *PVOIDFROMMP<LONG>(mp1) = s->value;
        }
        return TRUE;
    }
    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
        if (!s) return FALSE;
        const auto n = static_cast<LONG>(LONGFROMMP(mp1));
        spinTo(hwnd, stepped(*s, msg == SPBM_SPINUP ? n : -n));
        return TRUE;
    }
    case WM_CTLINPUT_SPIN: arrowPressed(hwnd, LONGFROMMP(mp1) != 0); return 0;
    case WM_BUTTON1DOWN: {
        // The arrows are the right end of the field: upper half up, lower half down.
        Window* w = findWindow(hwnd);
        const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        if (w && x >= w->cx - arrowWidth(*w)) arrowPressed(hwnd, y >= w->cy / 2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_CHAR:
        if (keyDown(mp1) && (SHORT2FROMMP(mp2) == VK_UP || SHORT2FROMMP(mp2) == VK_DOWN)) {
            arrowPressed(hwnd, SHORT2FROMMP(mp2) == VK_UP);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void driverSpinArrow(HWND spin, bool up) {
    driverPostInput(QMSG{spin, WM_CTLINPUT_SPIN, MPFROMLONG(up ? TRUE : FALSE), 0, 0, {}});
}

} // namespace platform::pm

namespace platform::pm::testing {

void spinArrow(HWND spin, bool up) {
    driverSpinArrow(spin, up);
}

LONG spinValue(HWND spin) {
    const SpinButton* s = controlOf<SpinButton>(spin);
    return s ? s->value : 0;
}

} // namespace platform::pm::testing
