// The boundary between the window system's state (pm) and what shows it.
// The Qt driver is the product; the null driver records and shows nothing.
#pragma once

#include "platform/pm/bitmap_image.h"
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

// An icon as a driver shows it: PNG bytes, or else cx x cy pixels.
struct IconImage {
    std::vector<BYTE> png;
    // The same icon drawn at other sizes: the desktop picks the one that
    // suits where it shows it.
    std::vector<IconImage> otherSizes;
    LONG cx = 0, cy = 0;
    std::vector<ULONG> argb; // 0xAARRGGBB, top row first
    bool operator==(const IconImage&) const = default;
};

class ControlInk; // ink.h

// The desktop's palette objects (desktop.h).
enum class DesktopPalette { Color, HiResColor, Font };

// What the user dropped on one of our frames: a colour (from our colour
// palettes or another program's application/x-color) or a font name-size
// text from the font palette. `ctrl`: Ctrl was held at the drop.
struct DroppedItem {
    enum class Kind { Color, Font };
    Kind kind = Kind::Color;
    ULONG rgb = 0;            // Color: 0xRRGGBB
    std::string fontNameSize; // Font: "10.Helv"
    bool ctrl = false;
};

struct FrameDescription {
    HWND hwnd = 0;
    ULONG frameFlags = 0;
    ULONG style = 0;
    std::string title;
    // FCF_ICON: the icon of the frame's module and resource id, if it has one.
    std::optional<IconImage> icon;
};

// How a frame is shown.
enum class FrameState { Normal, Minimized, Maximized };

// The sizes of the frame controls the desktop draws, in pixels.
struct FrameMetrics {
    LONG menuBarHeight = 0;
    LONG verticalScrollBarWidth = 0;
    LONG horizontalScrollBarHeight = 0;
};

struct ScreenSize {
    LONG cx = 0;
    LONG cy = 0;
};

// One monitor of the desktop, in the desktop's coordinates (origin bottom
// left, y up): all of it, and its work area, what the panels on it (task
// bars, docks) leave to other windows.
struct Monitor {
    RECTL rect;
    RECTL workArea;
    bool operator==(const Monitor&) const = default;
};

// How the desktop keeps a top-level frame beyond what its frame flags say:
// above the other windows, and on every workspace (virtual desktop).
struct FrameKeeping {
    bool above = false;
    bool onAllDesktops = false;
    bool operator==(const FrameKeeping&) const = default;
};

// A text the desktop shows as its tool tip while the pointer rests on an
// area of a frame (frame coordinates), hidden once the pointer leaves it.
// The text is `key`, or what `text` answers when there is one: asked for
// only when the tip shows, so that a window repainted every second pays
// nothing for tips nobody reads. Areas with the same rectangle and key are
// the same tip.
struct ToolTipArea {
    RECTL rect;
    std::string key;
    std::function<std::string()> text;
    bool operator==(const ToolTipArea& o) const { return rect == o.rect && key == o.key; }
    std::string shown() const { return text ? text() : key; }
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
    // A family installed on the machine that the face names ("DejaVu Serif"),
    // shown as itself; empty for the faces of the table in font_names.h.
    std::string installedFamily;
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
    // A bitmap at its natural size, its lower left corner at `at`, over
    // what is there.
    virtual void drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) = 0;
    // The rectangle filled with the pattern (set bits `fore`, clear bits
    // `back`, aligned to the window's origin), combined with the pixels
    // there by `rop` (kRopPatternCopy or kRopPatternOr).
    virtual void fillPattern(const PaintTarget& target, const RECTL& rect,
                             const AreaPattern& pattern, ULONG fore, ULONG back, LONG rop) = 0;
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
    DropDownList, // a list box shown as its selected item's text and a button
    ScrollBar,
    Bitmap, // a static showing a bitmap at its lower left corner
};

enum class TextAlignment { Left, Centre, Right };

// Everything a control's view shows. The rectangle is in the platform
// coordinates of the top-level frame it lies in (origin bottom left, y up,
// inclusive-exclusive); `visible` when it and every window between it and
// that frame are visible (the frame's own visibility is the frame's).
// Fields a kind does not use keep their defaults. A list box's items (and
// a drop-down list's) reach the driver through their own entries;
// `itemCount` says how many it has.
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
    LONG itemCount = 0;                            // list boxes, drop-down lists
    LONG selected = -1;                            // the same: the selected item, or -1
    LONG top = 0;                                  // list boxes: the item asked for at the top
    // Scroll bars: value is the position, lower and upper the range; the
    // thumb shows thumbVisible out of thumbTotal (0 of 0: no size given).
    bool vertical = false;
    LONG thumbVisible = 0, thumbTotal = 0;
    // Its procedure paints it on the frame's canvas, as a client is painted
    // (a text whose procedure was subclassed): no view of its own shows it.
    bool paintsItself = false;
    SharedBitmap bitmap; // bitmap statics: what it shows, or none

    bool operator==(const ControlDescription&) const = default;
};

// What the desktop's clipboard holds, as a driver sees it.
struct DesktopClipboard {
    // Still what the window system last handed over: the program's own
    // data is the answer.
    bool ours = true;
    // Otherwise the text another program put there, in the platform's form
    // (UTF-8 bytes, "\r\n" line ends), if what it put there is text.
    std::optional<std::string> text;
};

// The shapes of the mouse pointer (pointer.h): the windows' own arrow, or
// one the program set.
enum class PointerShape { Arrow, Text, Wait, Move, Hidden };

// One window of the desktop's task list.
struct DesktopTask {
    std::uint64_t window = 0; // the desktop's own id for it
    HWND frame = 0;           // the frame when it is one of ours, else NULLHANDLE
    std::string title;        // as the desktop has it, in the local code page
    ULONG pid = 0;            // the process behind it; 0 when not known
    bool listed = true;       // false: kept out of the desktop's own task lists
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
    // Drawing on a control outside any paint (a presentation space from
    // WinGetPS) stays on it until the control paints itself again: its ink,
    // in the control's own coordinates, shown over what the control shows.
    // Told each time the ink changes, also when it is wiped.
    virtual void controlInkChanged(HWND control, const ControlInk& ink) = 0;

    // Desktop objects (desktop.h): a palette window opens, or comes to the
    // front when it is open, for the user to drag colours or fonts from.
    virtual void paletteOpened(DesktopPalette palette) = 0;

    // The desktop's clipboard. When the program closes the clipboard after
    // changing it, the window system hands over what it left there: its
    // text (the CF_TEXT bytes as the program wrote them, "\r\n" line ends,
    // without the NUL) or nothing at all.
    virtual void clipboardTextSet(const std::string& text) = 0;
    virtual void clipboardEmptied() = 0;
    // What the desktop's clipboard holds now (asked only when the program
    // reads the clipboard: reading another program's data may take a
    // round trip).
    virtual DesktopClipboard clipboardContents() = 0;

    // The standard file dialog: shows it, calls runQueueOnce until the user
    // answers, and answers the full name chosen (the bytes the file system
    // names it by), or nothing when cancelled. runQueueOnce answers false
    // once the program is ending: the dialog then gives way as cancelled.
    virtual std::optional<std::string> runFileDialog(const FileDialogRequest& request,
                                                     const std::function<bool()>& runQueueOnce) = 0;

    // The mouse pointer over the program's windows, told when it changes.
    virtual void pointerShapeChanged(PointerShape shape) = 0;
    // The desktop's task list: the windows its window manager lists (of
    // every program), in its order; nothing when no window manager keeps
    // one, where the window system lists its own frames instead.
    virtual std::optional<std::vector<DesktopTask>> desktopTasks() = 0;
    // Asks the desktop to bring a window of its task list to the front and
    // activate it; false when it is no longer listed.
    virtual bool activateDesktopTask(std::uint64_t window) = 0;
    // The desktop's work area (the screen less its panels, y up) and the
    // sizes of the frame controls it draws.
    virtual RECTL workArea() = 0;
    virtual FrameMetrics frameMetrics() = 0;
    // The desktop's monitors, the primary first; never empty.
    virtual std::vector<Monitor> monitors() = 0;
    // How the desktop is to keep a frame, told when it changes and before
    // the frame is first shown.
    virtual void frameKeepingChanged(HWND frame, const FrameKeeping& keeping) = 0;
    // The tool tips of one window of a frame (areas in frame coordinates),
    // told each time they change; an empty list takes them away.
    virtual void toolTipsChanged(HWND frame, HWND window, const std::vector<ToolTipArea>& tips) = 0;
    // The program's icon, which every window of ours without an icon of its
    // own shows (the desktop's boxes, help and palettes too).
    virtual void programIconSet(const IconImage& icon) = 0;
    // A frame minimized, maximized or restored by the program (with
    // activate: and activated). The desktop's own changes come back through
    // driverFrameState.
    virtual void frameStateChanged(HWND frame, FrameState state, bool activate) = 0;

    // A frame's menu bar: set, or placed anew, at `rect` (frame
    // coordinates; menu 0: the frame has none now); the items of the bar or
    // of one of its submenus changed; and the window system closing what
    // the user has open of it (an item was chosen, the menu goes). The
    // user's actions come back through the driverMenuBar* entry points.
    virtual void menuBarSet(HWND frame, HWND menu, const RECTL& rect) = 0;
    virtual void menuBarChanged(HWND frame, HWND menu) = 0;
    virtual void menuBarClosed(HWND frame) = 0;

    // WinScrollWindow: what `window` shows inside `area` (frame
    // coordinates, already clipped) moves by (dx, dy), y up. A driver that
    // keeps the frame's pixels moves them; what they uncover the window
    // system invalidates itself.
    virtual void windowScrolled(HWND frame, HWND window, const RECTL& area, LONG dx, LONG dy) = 0;
    // WinUpdateWindow: a driver that paints from its own events paints what
    // is invalid in the frame now.
    virtual void updateNow(HWND frame) = 0;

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
// Whether the session asked to end (a driver's modal loops watch it: a box
// that is up closes with messageBoxEscapeAnswer).
bool terminationRequested();
// The answer of a box of that style closed without a button: its Cancel
// (No, Abort, or the only button where there is no Cancel).
ULONG messageBoxEscapeAnswer(ULONG style);
// The display went away for good (the X server ended): `headless` shows
// nothing from now on; every frame with a task-list entry is asked to close,
// the queue runs until the program's loop would end (a few seconds at
// most), the windows are destroyed (their WM_DESTROY saves what they keep),
// the one-copy guard is given up and the process ends with exit code 0.
// Called from the driver that lost the display; never returns.
[[noreturn]] void driverDisplayLost(std::unique_ptr<Driver> headless);
// The window manager moved or sized a frame: take it as the new state.
void driverFrameGeometry(HWND frame, LONG x, LONG y, LONG cx, LONG cy);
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
// The desktop minimized, maximized or restored a frame: taken as its state
// (a maximized frame's new rectangle comes through driverFrameGeometry).
void driverFrameState(HWND frame, FrameState state);
// The user closes a frame from the desktop (its title bar's close button,
// the task list): WM_SYSCOMMAND SC_CLOSE is posted to the frame.
void driverFrameCloseRequested(HWND frame);

// The user in a frame's menu bar: a submenu opens or closes (the first to
// open starts the bar's menu, which sends WM_INITMENU for FID_MENU first),
// an item is chosen (`menu` is the menu window that shows it), or the bar
// is left with nothing chosen (WM_MENUEND for what is open, then FID_MENU).
void driverMenuBarOpening(HWND submenu);
void driverMenuBarClosing(HWND submenu);
void driverMenuBarChose(HWND menu, USHORT id);
void driverMenuBarDismissed(HWND frame);
// The open submenus of a frame's menu bar, outermost first.
std::vector<HWND> openMenuBarSubmenus(HWND frame);

// The user on a scroll bar: an arrow, the shaft (a page), the thumb
// dragged (SB_SLIDERTRACK, each move) or let go (SB_SLIDERPOSITION at the
// position shown), and SB_ENDSCROLL when the button or key is released.
// Posted, and carried out by the bar's procedure when the queue runs.
void driverScrollBarAction(HWND bar, USHORT command, SHORT position);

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

// Drag and drop onto our frames (drop.cpp). Whether `item` may be dropped at
// a point of the frame: a colour always, a font name-size text that names a
// font and fits its 80-byte field, on a window that takes input. A drop is
// posted: when the queue runs, the frame gets WM_HITTEST with the point,
// then the window under it (on the frame's border: its client) gets the
// presentation parameter (a colour with Ctrl: the foreground colour, else
// the background; a font: its font) and with it WM_PRESPARAMCHANGED.
// Answers whether the drop was taken.
bool driverDropAcceptable(HWND frame, POINTL inFrame, const DroppedItem& item);
bool driverDrop(HWND frame, POINTL inFrame, const DroppedItem& item);

// The earliest due time of any timer, for waiting.
std::optional<std::uint64_t> nextTimerDue();
// The latest due time of the timers due from `earliest` to `slackMs` after
// it: waiting that long serves them all with one wake-up.
std::uint64_t timerDueWithin(std::uint64_t earliest, std::uint64_t slackMs);

} // namespace platform::pm
