// Dialogs and their controls. A dialog is a frame whose procedure is the
// program's dialog procedure, loaded from a template (data registered by a
// module, sizes in dialog units). Controls are windows of the window table
// with internal classes; the program talks to them with messages, they talk
// back with WM_CONTROL (notifications) and WM_COMMAND (push buttons).
#pragma once

#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::pm {
// Registers the control classes for the current window system (again after
// each WinInitialize); harmless when they are there.
void ensureControlClasses();

// A control class name. It registers the classes the moment it is used, so
// that WinCreateWindow(parent, WC_BUTTON, ...) works as with any class.
struct ControlClassName {
    const char* name;
    operator const char*() const {
        ensureControlClasses();
        return name;
    }
};
} // namespace platform::pm

inline constexpr platform::pm::ControlClassName WC_COMBOBOX{"#2"};
inline constexpr platform::pm::ControlClassName WC_BUTTON{"#3"};
inline constexpr platform::pm::ControlClassName WC_STATIC{"#5"};
inline constexpr platform::pm::ControlClassName WC_ENTRYFIELD{"#6"};
inline constexpr platform::pm::ControlClassName WC_LISTBOX{"#7"};
inline constexpr platform::pm::ControlClassName WC_MLE{"#10"};
inline constexpr platform::pm::ControlClassName WC_SPINBUTTON{"#32"};

// Standard dialog results and the ids of Ok and Cancel buttons.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

// WM_CONTROL: mp1 = MPFROM2SHORT(id, notification), mp2 = the control.
// WM_COMMAND from a push button: mp1 = its id, mp2 = MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE).

// Buttons. The low bits choose the kind.
constexpr ULONG BS_PUSHBUTTON = 0;
constexpr ULONG BS_CHECKBOX = 1;
constexpr ULONG BS_AUTOCHECKBOX = 2;
constexpr ULONG BS_RADIOBUTTON = 3;
constexpr ULONG BS_AUTORADIOBUTTON = 4;
constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
constexpr ULONG BS_HELP = 0x0100;    // a push button that asks for help: WM_HELP, not WM_COMMAND
constexpr ULONG BS_DEFAULT = 0x0400; // Enter in the dialog presses it
// The first control of a group (radio buttons are grouped up to the next one).
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;

constexpr ULONG BM_CLICK = 0x0120;      // as if the user clicked it
constexpr ULONG BM_QUERYCHECK = 0x0124; // answers 0 or 1
constexpr ULONG BM_SETCHECK = 0x0125;   // mp1 0 or 1; answers the previous state
constexpr ULONG BM_SETDEFAULT = 0x0126; // mp1 TRUE/FALSE
constexpr USHORT BN_CLICKED = 1;

// Statics.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_GROUPBOX = 0x0005;
// A text's alignment: DT_LEFT, DT_CENTER, DT_RIGHT and DT_TOP, DT_VCENTER,
// DT_BOTTOM (gpi.h). A text static whose procedure is subclassed is painted
// on its frame's canvas like a client: its WM_PAINT draws it (the class's
// own WM_PAINT fills it with its background and draws the text with
// WinDrawText), and it is painted again when its text, place, font or
// colours change.

// Entry fields: one line of text. Enter in one is the dialog's.
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_MARGIN = 0x0008; // a border around the text
constexpr ULONG ES_READONLY = 0x0040;
constexpr ULONG EM_SETTEXTLIMIT = 0x0143; // mp1 the limit of the user's typing in bytes; 0: none
constexpr ULONG EM_QUERYREADONLY = 0x014A;
constexpr ULONG EM_SETREADONLY = 0x014B; // mp1 TRUE/FALSE; answers the previous state
constexpr USHORT EN_CHANGE = 0x0004;     // the user changed the text

// Multi-line edit fields.
constexpr ULONG MLS_WORDWRAP = 0x0001;
constexpr ULONG MLS_BORDER = 0x0002;
constexpr ULONG MLS_VSCROLL = 0x0004;
constexpr ULONG MLS_HSCROLL = 0x0008;
constexpr ULONG MLS_READONLY = 0x0010;
constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0; // mp1 the limit in bytes
constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01B1;
constexpr ULONG MLM_SETREADONLY = 0x01B8; // mp1 TRUE/FALSE; answers the previous state
constexpr ULONG MLM_QUERYREADONLY = 0x01B9;
constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01BA; // answers the length in bytes
constexpr USHORT MLN_CHANGE = 0x0007;         // the user changed the text

// Spin fields: a numeric value between limits with its own arrows.
constexpr ULONG SPBS_MASTER = 0x0010;
constexpr ULONG SPBS_NUMERICONLY = 0x0004;
constexpr ULONG SPBS_READONLY = 0x0008; // moved only by its arrows
constexpr ULONG SPBS_JUSTRIGHT = 0x0040;
constexpr ULONG SPBM_SPINUP = 0x0205;          // mp1 steps
constexpr ULONG SPBM_SPINDOWN = 0x0206;        // mp1 steps
constexpr ULONG SPBM_QUERYVALUE = 0x0207;      // mp1 LONG* out; or, with mp2 =
                                               // MPFROM2SHORT(buffer size, 0) and a size
                                               // above 0, mp1 a buffer for the value as text
constexpr ULONG SPBM_SETLIMITS = 0x0209;       // mp1 upper, mp2 lower
constexpr ULONG SPBM_SETCURRENTVALUE = 0x020B; // mp1 value; FALSE (kept) outside the limits
constexpr ULONG SPBM_QUERYLIMITS = 0x020C;     // mp1 LONG* upper, mp2 LONG* lower
constexpr USHORT SPBN_UPARROW = 0x020A;
constexpr USHORT SPBN_DOWNARROW = 0x020B;

// List boxes: a list of texts, each with a handle the program may attach,
// and at most one selected item. Indices are 16-bit: a list holds at most
// 32767 items. Answers that are indices are LONGs (LIT_* negative).
constexpr ULONG LS_HORZSCROLL = 0x0008;
constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;          // mp1 index or LIT_END / LIT_SORT*, mp2 the text;
                                                 // answers the new item's index, or LIT_ERROR
constexpr ULONG LM_SETTOPINDEX = 0x0162;         // mp1 the item to show at the top
constexpr ULONG LM_DELETEITEM = 0x0163;          // mp1 index; answers the number of items left
constexpr ULONG LM_SELECTITEM = 0x0164;          // mp1 index (LIT_NONE: whichever is selected),
                                                 // mp2 TRUE to select, FALSE to deselect
constexpr ULONG LM_QUERYSELECTION = 0x0165;      // mp1 LIT_FIRST, or the item to look after;
                                                 // answers the selected item, or LIT_NONE
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167; // mp1 index; answers bytes, or LIT_ERROR
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;       // mp1 MPFROM2SHORT(index, buffer size), mp2 the
                                                 // buffer; answers the bytes copied (NUL-ended)
constexpr ULONG LM_SETITEMHANDLE = 0x0169;       // mp1 index, mp2 the handle
constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;     // mp1 index; answers the handle, 0 for none
constexpr ULONG LM_DELETEALL = 0x016E;
constexpr LONG LIT_END = -1;
constexpr LONG LIT_SORTASCENDING = -2; // case folded; after the equal ones
constexpr LONG LIT_SORTDESCENDING = -3;
constexpr LONG LIT_NONE = -1;
constexpr LONG LIT_FIRST = -1;
constexpr LONG LIT_ERROR = -3;
constexpr USHORT LN_SELECT = 0x0001; // the selection changed (by the user or LM_SELECTITEM)
constexpr USHORT LN_ENTER = 0x0005;  // a double click on an item, or Enter in the list

// Drop-down lists: a list box whose selected item shows as the field's text
// (the window text), with a button that drops the list down. It answers the
// LM_* messages as a list box does and tells its owner CBN_LBSELECT and
// then CBN_EFCHANGE whenever the selection (so the text) changed, the
// program's LM_SELECTITEM too. The other combination box styles are not
// built.
constexpr ULONG CBS_DROPDOWNLIST = 0x0004;
constexpr USHORT CBN_EFCHANGE = 0x0001; // the field's text changed
constexpr USHORT CBN_LBSELECT = 0x0004; // the selection in the list changed

namespace platform::pm {

// One control of a template. Positions and sizes are in dialog units from
// the dialog's lower left corner; `font` is a name-size text ("8.Helv") or
// empty for the dialog's own.
struct DialogItem {
    std::string cls; // WC_BUTTON.name, ...
    ULONG style = 0; // WS_VISIBLE and the class's styles
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    USHORT id = 0;
    std::string text;
    std::string font;
};

// A dialog: its frame (title, frame flags, size in dialog units) and its
// controls in creation order. `font` sets the dialog font and so the unit.
struct DialogTemplate {
    std::string title;
    ULONG frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;
    ULONG style = 0; // WS_VISIBLE shows it at once when loaded
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    std::string font;
    std::vector<DialogItem> items;
};

// Registering again under the same module and id replaces the template.
void registerDialogTemplate(HMODULE hmod, ULONG id, DialogTemplate dialog);
const DialogTemplate* findDialogTemplate(HMODULE hmod, ULONG id);
void forgetModuleDialogs(HMODULE hmod);

// Dialog units of a window's font in pixels: x = average width / 4,
// y = line height / 8, kept as fractions.
LONG dialogUnitsToPixelsX(HWND hwnd, LONG units);
LONG dialogUnitsToPixelsY(HWND hwnd, LONG units);

// Gives a control the keyboard focus: at once when its frame is active,
// else when the frame is next activated (it does not activate the frame).
// controlFocus: the control of the frame that has, or last had, the focus.
void setControlFocus(HWND control);
HWND controlFocus(HWND frame);

// Moves a top-level window (a dialog) to the middle of the screen.
void centreOnScreen(HWND hwnd);

} // namespace platform::pm

// Loads a dialog (hidden unless its template says WS_VISIBLE), sends
// WM_INITDLG (mp1 = the first control, mp2 = pCreateParams) and answers its
// frame; NULLHANDLE when there is no such template.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                const void* pCreateParams);
// Shows and activates the dialog, disables its owner and runs the queue
// (timers and posted messages flow) until WinDismissDlg; answers the result
// and leaves the dialog hidden. WM_QUIT ends it with DID_CANCEL and stays
// for the program's own loop.
ULONG WinProcessDlg(HWND hwndDlg);
// Ends the modal loop (or hides a modeless dialog) with `usResult`.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// Load, run and destroy.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                const void* pCreateParams);
// The default dialog processing: WM_COMMAND ends the dialog with the
// command's id; WM_CLOSE and Esc post WM_COMMAND DID_CANCEL; Enter presses
// the push button with the focus, else the BS_DEFAULT one.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, const char* pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, char* pszText);
// A disabled window takes no input; WM_ENABLE tells it of the change.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);

// Acting like the user, on any driver: each posts the input a real click or
// key would give, to be handled when the queue is next run.
namespace platform::pm::testing {
void click(HWND button);                          // push button, check box or radio button
void spinArrow(HWND spin, bool up);               // one of its own arrows
void typeText(HWND mle, const std::string& text); // replaces the field's text
void selectItem(HWND list, LONG item);            // a click on an item (of a drop-down
                                                  // list: chosen from the dropped list)
void enterItem(HWND list, LONG item);             // a double click on an item
void pressEnter(HWND dialog);
void pressEscape(HWND dialog);
// Called by a modal dialog loop each time nothing is left to do now, before
// it waits; the test acts there (clicks, keys) or the dialog would wait for
// a user who never comes. Without a hook, a loop on a driver where nothing
// can arrive ends the dialog with DID_ERROR instead of hanging.
void setDialogIdleHook(std::function<void(HWND dialog)> hook);
// What a control shows: check state, spin value.
bool isChecked(HWND button);
LONG spinValue(HWND spin);
} // namespace platform::pm::testing
