// The boundary between the window system's state (pm) and what shows it.
// The Qt driver is the product; the null driver records and shows nothing.
#pragma once

#include "platform/pm/pm.h"
#include "platform/pm/responder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pm {

struct FrameDescription {
    HWND hwnd = 0;
    ULONG frameFlags = 0;
    ULONG style = 0;
    std::string title;
};

struct ScreenSize {
    LONG cx = 0;
    LONG cy = 0;
};

// The kinds of face a font name maps to (font_names.h).
enum class FontKind { Sans, Serif, Mono };

// A font as the window system resolved it from a name-size text or a FATTRS.
// `id` is stable for the life of the window system (the drivers cache by it);
// point sizes are at 96 dots per inch.
struct FontRequest {
    int id = -1;
    std::string face;   // as named, with Bold/Italic: "Tms Rmn Bold Italic"
    std::string family; // without them: "Tms Rmn"
    FontKind kind = FontKind::Sans;
    int pointSize = 8; // System VIO cell sizes already mapped to points
    bool bold = false;
    bool italic = false;
};

// What a driver measures of a font, in pixels.
struct FontMeasures {
    LONG ascent = 0;
    LONG descent = 0;
    LONG averageWidth = 0;
    LONG maxCharIncrement = 0;
    LONG emHeight = 0;
    LONG emIncrement = 0;
    LONG xHeight = 0;
    LONG externalLeading = 0;
    bool fixedPitch = false;
};

// Where a presentation space draws: its window's origin and the window's
// rectangle (the clip), both in the frame's platform coordinates (origin
// bottom left of the frame, y up). Drawing coordinates are the window's.
struct PaintTarget {
    HWND window = 0;
    POINTL origin;
    RECTL clip;
};

// Mixes as gpi.h numbers them.
inline constexpr LONG kMixOverpaint = 2;
inline constexpr LONG kMixInvert = 6;

// A frame's canvas while the driver paints it. Rectangles are
// inclusive-exclusive; lines include both ends; text starts on its baseline.
class PaintSurface {
  public:
    virtual ~PaintSurface() = default;
    virtual void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) = 0;
    virtual void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                          LONG mix) = 0;
    virtual void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                          std::string_view text, ULONG rgb, LONG mix) = 0;
};

// WinPopupMenu's request; the point is on the screen (origin bottom left).
struct PopupMenuRequest {
    HWND menu = 0;
    HWND owner = 0;
    HWND parent = 0;
    POINTL at; // where the menu's lower left corner goes
    USHORT idItem = 0;
    ULONG flags = 0;
};

// A track in screen coordinates (origin bottom left); frame is the frame
// that follows the rectangle, or 0.
struct TrackRequest {
    HWND frame = 0;
    TRACKINFO info;
    bool buttonDown = false; // started by a press that is still held: its release ends
};

// Dialog controls (control.h) as their views show them.
enum class ControlKind {
    PushButton,
    CheckBox,
    RadioButton,
    Text,     // a static text
    GroupBox, // a static frame with a title
    EntryField,
    MultiLineEntry,
    SpinButton,
    ListBox,
};

enum class TextAlignment { Left, Centre, Right };

// Everything a control's view shows. The rectangle is in the platform
// coordinates of the top-level frame it lies in (origin bottom left, y up,
// inclusive-exclusive); `visible` when it and every window between it and
// that frame are visible (the frame's own visibility is the frame's).
// Fields a kind does not use keep their defaults. A list box's items reach
// the driver through their own entries; `itemCount` says how many it has.
struct ControlDescription {
    HWND hwnd = 0;
    HWND frame = 0; // NULLHANDLE: in no top-level frame, shown nowhere
    USHORT id = 0;
    ControlKind kind = ControlKind::Text;
    std::string text; // label, title or field text
    RECTL rect;
    bool visible = false;
    bool enabled = true;
    // The name-size text of its font ("8.Helv", inherited or the default)
    // and its colours as 0xRRGGBB when a presentation parameter sets them.
    std::string font;
    std::optional<ULONG> foreground;
    std::optional<ULONG> background;

    TextAlignment alignment = TextAlignment::Left; // texts and entry fields
    bool checked = false;                          // check boxes, radio buttons
    bool isDefault = false;                        // push buttons
    bool readOnly = false;                         // fields, spin buttons
    bool border = false;                           // fields
    bool wordWrap = false;                         // multi-line fields
    bool verticalScrollBar = false;                // multi-line fields
    bool horizontalScrollBar = false;              // multi-line fields, list boxes
    ULONG textLimit = 0;                           // fields: the user's typing, in bytes; 0: none
    LONG value = 0, lower = 0, upper = 0;          // spin buttons
    LONG itemCount = 0;                            // list boxes
    LONG selected = -1;                            // list boxes: the selected item, or -1
    LONG top = 0;                                  // list boxes: the item asked for at the top

    bool operator==(const ControlDescription&) const = default;
};

class Driver {
  public:
    virtual ~Driver() = default;

    // Top-level frames. Rectangles are the platform's: origin bottom left.
    virtual void frameCreated(const FrameDescription& frame) = 0;
    virtual void frameDestroyed(HWND frame) = 0;
    virtual void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) = 0;
    virtual void frameVisibilityChanged(HWND frame, bool visible, bool activate) = 0;
    virtual void frameTitleChanged(HWND frame, const std::string& title) = 0;
    // Answers true when the window system should queue WM_PAINT itself; a
    // driver that paints from its own paint events answers false.
    virtual bool invalidate(HWND frame) = 0;
    virtual ScreenSize screenSize() = 0;

    // To the top of the desktop's stacking order, without activating it.
    virtual void frameRaised(HWND frame) = 0;
    // The program minimised or restored a frame (SWP_MINIMIZE, SWP_RESTORE);
    // the desktop's own changes come back through driverFrameMinimized.
    virtual void frameMinimized(HWND frame, bool minimized) = 0;
    // The frame wants the user's attention (WinFlashWindow), or no longer.
    virtual void frameFlashed(HWND frame, bool on) = 0;
    // The frame now belongs to another top-level frame (NULLHANDLE: to none),
    // whose window it stays above on the desktop: a dialog or message box
    // with an owner.
    virtual void frameOwnerChanged(HWND frame, HWND ownerFrame) = 0;
    // Whether other windows cover the frame completely (read from the
    // desktop's stacking order and the windows' geometry).
    virtual bool frameFullyCovered(HWND frame) = 0;

    // Takes whatever input arrived without waiting.
    virtual void pollEvents() = 0;
    // Waits for input until the deadline on platform::clock() (none: no
    // timer is running). Answers false when nothing can ever arrive.
    virtual bool waitForEvents(std::optional<std::uint64_t> deadlineMs) = 0;

    // Shows a box and calls runQueueOnce until the user answers it.
    virtual ULONG runMessageBox(const MessageBoxRequest& request,
                                const std::function<void()>& runQueueOnce) = 0;

    // Fonts: measures and advance widths of text (bytes of the local code page).
    virtual FontMeasures fontMeasures(const FontRequest& font) = 0;
    virtual LONG textWidth(const FontRequest& font, std::string_view text) = 0;
    // A SYSCLR_* colour as 0xRRGGBB.
    virtual ULONG systemColor(LONG sysclr) = 0;
    // The canvas of `frame` while the driver is inside its paint, else null:
    // presentation spaces then measure and draw nowhere.
    virtual PaintSurface* paintSurface(HWND frame) = 0;
    // A WM_PAINT for `window` (inside `frame`) taken from our own queue. A
    // driver whose paints come from the screen just sends it (it measures);
    // one without a screen may paint the frame around it.
    virtual void paintFromQueue(HWND frame, HWND window, const std::function<void()>& send) {
        (void)frame;
        (void)window;
        send();
    }

    // Activation asked by the program (WinSetActiveWindow, SWP_ACTIVATE,
    // a click's default processing) or taken away (SWP_DEACTIVATE). The
    // desktop's own changes come back through driverFrameActivated.
    virtual void frameActivated(HWND frame) = 0;
    virtual void frameDeactivated(HWND frame) = 0;

    // The popup menu: shown by WinPopupMenu, its items changed while it is
    // open (attributes, texts, items added or taken out), and closed by the
    // window system (an item chosen, another popup, the menu destroyed). The
    // user's actions come back through the driverMenu* entry points.
    virtual void popupMenuShown(const PopupMenuRequest& request) = 0;
    virtual void popupMenuChanged(HWND menu) = 0;
    virtual void popupMenuClosed() = 0;

    // WinTrackRect's loop runs between these; pointer, keys and the end come
    // back through the driverTrack* entry points.
    virtual void trackStarted(const TrackRequest& request) = 0;
    virtual void trackEnded() = 0;

    // Dialog controls, shown inside the widget of their top-level frame. A
    // control is described when it is created and again each time what it
    // shows changed (never when nothing did). A list box's items are
    // inserted, deleted and cleared through their own entries, each before
    // the description that counts them. The user's actions come back
    // through the driverControl* entry points.
    virtual void controlCreated(const ControlDescription& control) = 0;
    virtual void controlChanged(const ControlDescription& control) = 0;
    virtual void controlDestroyed(HWND control) = 0;
    virtual void listItemInserted(HWND list, LONG index, const std::string& text) = 0;
    virtual void listItemDeleted(HWND list, LONG index) = 0;
    virtual void listCleared(HWND list) = 0;
    // The control that takes the keys in its frame (at once when the frame
    // is active, else once it is).
    virtual void controlFocused(HWND control) = 0;
    // A modal dialog starts or ends: its owner takes no input meanwhile.
    virtual void dialogModal(HWND dialog, bool on) = 0;

    // Observation hooks for tests.
    virtual void messageSent(const QMSG&) {}
    virtual void messagePosted(const QMSG&) {}
};

// Chooses the driver for the next WinInitialize (tests only; the default is Qt).
void useDriver(std::unique_ptr<Driver> driver);
Driver& currentDriver();
std::unique_ptr<Driver> makeQtDriver();

// Entry points for drivers feeding back what the user or the desktop did.
void driverPostInput(const QMSG& message);
// The session asks the program to end (SIGTERM, SIGHUP, SIGINT): every frame
// with a task-list entry is asked to close, as when the user closes it, so
// that the program ends in its usual orderly way.
void driverTerminationRequested();
// The window manager moved or sized a frame: take it as the new state.
void driverFrameGeometry(HWND frame, LONG x, LONG y, LONG cx, LONG cy);
// The desktop minimised a frame (or brought it back).
void driverFrameMinimized(HWND frame, bool minimized);
// Default processing that other rooms of the window system add (the help
// manager answers WM_HELP, menus answer their own messages): WinDefWindowProc
// asks the handler for `msg` first; an empty answer falls through. Handlers
// stay registered across WinTerminate.
using DefaultHandler = std::function<std::optional<MRESULT>(HWND, ULONG, MPARAM, MPARAM)>;
void setDefaultHandler(ULONG msg, DefaultHandler handler);

// Keyboard: one key pressed or released. The window system turns it into
// the active frame's accelerators (presses only), F1 into WM_HELP, or WM_CHAR
// to the focus window. `ch` is the character with Shift and Caps Lock
// applied but Ctrl not folded in (Ctrl+S gives 'S'); 0 for none.
struct KeyEvent {
    USHORT ch = 0;
    USHORT vkey = 0;
    UCHAR scan = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool up = false;
    bool repeat = false; // an automatic repeat of a press
    // The frame the desktop gave the key to, when the window system does
    // not count it active yet (0: the focus window).
    HWND frame = 0;
    // Its WM_CHAR is sent at once instead of queued: a control's view hands
    // over a key that moves the focus (Tab, an arrow, a mnemonic), and the
    // view's next key must already find the focus where that one put it.
    bool now = false;
};
void driverKey(const KeyEvent& key);

// Mouse: a button pressed, released, or pressed the second time of a double
// click, at a point of a top-level frame (frame coordinates, y up). The
// window system sends WM_HITTEST to the frame and queues the button message
// for the window under the point. `kc` holds KC_SHIFT/KC_CTRL/KC_ALT.
enum class MouseAction { Down, Up, DoubleClick };
void driverMouseButton(HWND frame, POINTL inFrame, int button, MouseAction action, USHORT kc = 0);

// The desktop activated a frame of ours (or, with active false, took the
// activation away, for instance to another program's window).
void driverFrameActivated(HWND frame, bool active);

// The user in the popup menu: a submenu opens or closes, an item is chosen
// (`menu` is the menu window that shows it), F1 on an item, or the whole
// menu is dismissed (Esc, a click elsewhere).
void driverMenuOpening(HWND submenu);
void driverMenuClosing(HWND submenu);
void driverMenuChose(HWND menu, USHORT id);
void driverMenuHelp(USHORT id);
void driverMenuDismissed();
// The popup menu open now (NULLHANDLE: none) and its open submenus,
// outermost first.
HWND openPopupMenu();
std::vector<HWND> openPopupSubmenus();

// The user while a rectangle is tracked: the pointer is at a point of the
// screen (y up), an arrow key, Enter or Esc, or the button was released.
void driverTrackPointer(POINTL onScreen);
void driverTrackKey(USHORT vkey);
void driverTrackButtonReleased();

// The user and the controls' views. Each action is posted to our queue and
// carried out by the control's procedure when the queue runs, so that the
// program hears the same WM_CONTROL or WM_COMMAND on every driver.
void driverControlClicked(HWND control);       // a push button, check box or radio button
void driverSpinArrow(HWND spin, bool up);      // one of the spin button's own arrows
void driverListSelected(HWND list, LONG item); // the user selected an item
void driverListEntered(HWND list, LONG item);  // a double click on an item, or Enter
// The user replaced a field's text (the view keeps what it shows): the
// field takes it at once, cut to its text limit, unless it is read-only
// or disabled, and its owner hears of it when the queue runs.
void driverControlEdited(HWND field, const std::string& text);
// The user moved the keyboard focus to a control inside its frame.
void driverControlFocused(HWND control);
// Enter or Esc in a frame with controls: the default dialog processing's.
enum class DialogKey { Enter, Escape };
void driverDialogKey(HWND frame, DialogKey key);

// The earliest due time of any timer, for waiting.
std::optional<std::uint64_t> nextTimerDue();
// The latest due time of the timers due from `earliest` to `slackMs` after
// it: waiting that long serves them all with one wake-up.
std::uint64_t timerDueWithin(std::uint64_t earliest, std::uint64_t slackMs);

} // namespace platform::pm
