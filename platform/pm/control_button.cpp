// Buttons: push buttons post their command; check boxes and radio buttons
// keep a check mark (the automatic kinds set it themselves, radio buttons
// one per group) and tell their owner of each click.
#include "platform/pm/control.h"

#include "platform/pm/core_state.h"

#include <algorithm>
#include <vector>

namespace platform::pm {
namespace {

// The automatic and plain styles share one kind, so code that must tell them apart reads the style
// again (buttonClicked, isAutoRadioButton). Any style not listed counts as a push button.
ControlKind buttonKind(ULONG style) {
    switch (style & BS_PRIMARYSTYLES) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
    default: return ControlKind::PushButton;
    }
}

class Button final : public Control {
  public:
    explicit Button(ULONG style)
        : Control(buttonKind(style)), isDefault((style & BS_DEFAULT) != 0) {}
    void describe(ControlDescription& d) const override {
        d.checked = checked;
        d.isDefault = isDefault;
    }

    // Changed through setCheck alone, which tells the driver of each change.
    bool checked = false;
    bool isDefault = false;
    bool pressed = false; // button 1 went down on it
};

// Does nothing when the mark is already as asked or the window is no button, so a caller can run
// it over a whole group.
void setCheck(HWND hwnd, bool on) {
    Button* b = controlOf<Button>(hwnd);
    if (!b || b->checked == on) return;
    b->checked = on;
    controlChanged(hwnd);
}

// A click, by the user or BM_CLICK: what the button's kind does with it.
void buttonClicked(HWND hwnd) {
    if (!isEnabled(hwnd)) return;
    switch (styleOf(hwnd) & BS_PRIMARYSTYLES) {
    case BS_AUTOCHECKBOX:
        if (Button* b = controlOf<Button>(hwnd)) setCheck(hwnd, !b->checked);
        notifyOwner(hwnd, BN_CLICKED);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : radioGroupOf(hwnd))
            setCheck(other, other == hwnd);
        notifyOwner(hwnd, BN_CLICKED);
        break;
    case BS_CHECKBOX:
    case BS_RADIOBUTTON: notifyOwner(hwnd, BN_CLICKED); break;
    default:
        // Push buttons post their command, as a menu item would; a help
        // button asks for help instead.
        WinPostMsg(notifyTarget(hwnd), (styleOf(hwnd) & BS_HELP) ? WM_HELP : WM_COMMAND,
                   MPFROMSHORT(idOf(hwnd)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        break;
    }
}

} // namespace

MRESULT buttonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const auto* cs = PVOIDFROMMP<const CREATESTRUCT>(mp2);
        createControl(hwnd, std::make_unique<Button>(cs ? cs->flStyle : styleOf(hwnd)));
        return 0;
    }
    if (auto answer = commonControlMessage(hwnd, msg, mp1, mp2)) return *answer;
    Button* b = controlOf<Button>(hwnd);
    switch (msg) {
    case BM_QUERYCHECK: return b && b->checked ? 1 : 0;
    case BM_SETCHECK: {
        // Read before setCheck overwrites it, because the answer is the previous mark.
        const bool was = b && b->checked;
        setCheck(hwnd, SHORT1FROMMP(mp1) != 0);
        return was ? 1 : 0;
    }
    case BM_SETDEFAULT:
        if (b) b->isDefault = SHORT1FROMMP(mp1) != 0;
        controlChanged(hwnd);
        return TRUE;
    case BM_CLICK:
    case WM_CTLINPUT_CLICK: buttonClicked(hwnd); return 0;
    case WM_BUTTON1DOWN:
        // A press while disabled stores false, so the release that follows is no click.
        if (b) b->pressed = isEnabled(hwnd);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        // A press and release on the button is a click.
        if (b && b->pressed) {
            // Cleared before the click, because the owner may destroy the button while it handles
            // the notification; b is not used after that.
            b->pressed = false;
            buttonClicked(hwnd);
        }
        return 0;
    case WM_CHAR:
        if (keyDown(mp1) && SHORT2FROMMP(mp2) == VK_SPACE) {
            buttonClicked(hwnd);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool isPushButton(HWND hwnd) {
    const Button* b = controlOf<Button>(hwnd);
    return b && b->kind == ControlKind::PushButton;
}

bool isDefaultButton(HWND hwnd) {
    const Button* b = controlOf<Button>(hwnd);
    return b && b->isDefault;
}

bool isRadioButton(HWND hwnd) {
    const Button* b = controlOf<Button>(hwnd);
    return b && b->kind == ControlKind::RadioButton;
}

bool isAutoRadioButton(HWND hwnd) {
    return isRadioButton(hwnd) && (styleOf(hwnd) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
}

// Neighbours among the parent's children, a WS_GROUP control starting a new group.
std::vector<HWND> radioGroupOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    Window* p = w ? findWindow(w->parent) : nullptr;
    if (!p || !isRadioButton(hwnd)) return {hwnd};
    const auto& siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    auto first = at;
    // Tests the style of the button reached, not of the one before it, so the WS_GROUP button that
    // opens the group is included. The forward walk stops in front of the next one. With A
    // (WS_GROUP), B, C, D (WS_GROUP), starting from C gives A, B, C.
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP) &&
           isRadioButton(*(first - 1)))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && isRadioButton(*last) && !(styleOf(*last) & WS_GROUP))
        ++last;
    return {first, last};
}

void driverControlClicked(HWND control) {
    // Posted, so the mark and the notification follow when buttonWndProc gets the message, not
    // during this call.
    driverPostInput(QMSG{control, WM_CTLINPUT_CLICK, 0, 0, 0, {}});
}

} // namespace platform::pm

namespace platform::pm::testing {

void click(HWND button) {
    driverControlClicked(button);
}

bool isChecked(HWND button) {
    const Button* b = controlOf<Button>(button);
    return b && b->checked;
}

} // namespace platform::pm::testing
