// What every dialog control shares, for the control kinds (control_*.cpp)
// and the dialog manager (dialog_manager.cpp). A control is a window of the
// window table with one of the control classes; its record here keeps the
// kind's own state and what the driver was last told it shows. The state is
// the truth: views show it and the user's actions come back as input posted
// to the control, which its procedure carries out.
#pragma once

#include "platform/pm/dialog.h"
#include "platform/pm/driver.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::pm {

struct Window;

// The input that the driverControl* entry points post (keys go to the
// control's top-level frame).
constexpr ULONG WM_CTLINPUT_CLICK = 0x0E01;  // a click on a button
constexpr ULONG WM_CTLINPUT_SPIN = 0x0E02;   // mp1 TRUE: up arrow, FALSE: down arrow
constexpr ULONG WM_CTLINPUT_EDITED = 0x0E03; // the field's text was changed by the user
constexpr ULONG WM_DLGINPUT_KEY = 0x0E04;    // mp1 kKeyEnter or kKeyEscape
constexpr ULONG WM_CTLINPUT_SELECT = 0x0E05; // mp1 the item the user selected
constexpr ULONG WM_CTLINPUT_ENTER = 0x0E06;  // mp1 the item the user double-clicked, or LIT_NONE
constexpr ULONG WM_CTLINPUT_SCROLL = 0x0E10; // mp1 the SB_* command, mp2 the thumb's position
constexpr ULONG kKeyEnter = 1;
constexpr ULONG kKeyEscape = 2;

class Control {
  public:
    explicit Control(ControlKind k) : kind(k) {}
    virtual ~Control() = default;
    // Chosen from the class and its style when the control is created.
    const ControlKind kind;
    // Adds what this kind shows to what every control shows.
    virtual void describe(ControlDescription& d) const = 0;
    // Whether Enter typed into it is its own (not the dialog's).
    virtual bool keepsEnter() const { return false; }
    // Whether it takes the focus (when its dialog opens, by Tab, an arrow
    // or its mnemonic).
    virtual bool takesFocus() const { return true; }
    // Whether its procedure paints it on the frame's canvas instead of a
    // view of its own (a text whose procedure was subclassed).
    virtual bool paintsItself(const Window&) const { return false; }
    // Whether typed characters and these arrow keys are its own (text, a
    // list, a spin field's value) or left to the dialog: a letter typed
    // into a control that takes none chooses a mnemonic, and an arrow it
    // does not use moves within its group.
    virtual bool takesCharacters() const { return false; }
    virtual bool takesArrow(USHORT vkey) const {
        (void)vkey;
        return false;
    }

    // What the driver was last told, to tell it again only of changes.
    std::optional<ControlDescription> shown;
};

// The record of a control window, or null; `controlOf<T>` when it is that kind.
Control* findControl(HWND hwnd);
template <typename T>
T* controlOf(HWND hwnd) {
    return dynamic_cast<T*>(findControl(hwnd));
}

// WM_CREATE of a control: keeps the record and shows the control.
void createControl(HWND hwnd, std::unique_ptr<Control> control);
// What the control shows may have changed: the driver hears of it if it did.
void controlChanged(HWND hwnd);

// The messages every control answers alike (focus, keys for the dialog,
// its end); empty for the others.
std::optional<MRESULT> commonControlMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Notifications go to the owner; a control created without one tells its parent.
HWND notifyTarget(HWND hwnd);
// WM_CONTROL to it, sent: mp1 = MPFROM2SHORT(id, code), mp2 = the control.
void notifyOwner(HWND hwnd, USHORT code);

ULONG styleOf(HWND hwnd);
USHORT idOf(HWND hwnd);
bool isEnabled(HWND hwnd);
// A WM_CHAR that is a virtual key going down.
bool keyDown(MPARAM mp1);
// The mnemonic of a control's text: the character after its first "~"
// ("~Ok" is chosen with O), folded to lower case; 0 for none.
char mnemonicOf(const std::string& text);
// The line height of a window's font, in pixels.
LONG lineHeightOf(HWND hwnd);

// Each kind's procedure (control_*.cpp).
MRESULT buttonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT staticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT entryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT mleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT spinButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT listBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT dropDownListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT scrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Statics that show a bitmap (control_bitmap.cpp): the style that makes
// one, its creation, and its own messages (empty for the others).
bool isBitmapStyle(ULONG style);
void createBitmapStatic(HWND hwnd);
std::optional<MRESULT> bitmapStaticMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// What the dialog manager asks of buttons (control_button.cpp): the radio
// buttons of a group are neighbours among their parent's children up to
// the next WS_GROUP control.
bool isPushButton(HWND hwnd);
bool isDefaultButton(HWND hwnd);
bool isRadioButton(HWND hwnd);
bool isAutoRadioButton(HWND hwnd);
std::vector<HWND> radioGroupOf(HWND hwnd);

// The dialog manager's part in every control (dialog_manager.cpp): the
// keys typed into a control that are the dialog's (posted to its frame,
// answers true), and the control that goes.
bool dialogKey(HWND hwnd, MPARAM mp1, MPARAM mp2);
// The keys a control left to its dialog (arrows it does not use, mnemonics):
// answers true when they moved the focus or chose a control.
bool dialogNavigationKey(HWND hwnd, MPARAM mp1, MPARAM mp2);
void installDialogDefaults();
void controlGone(HWND hwnd);
void controlGainedFocus(HWND hwnd);

} // namespace platform::pm
