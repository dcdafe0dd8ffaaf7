// The window system's state, shared by the parts of platform/pm (not by the
// program above it).
#pragma once

#include "platform/pm/driver.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::pm {

// The title bar's band at the top of a titled frame. On the desktop the
// window manager draws its own title there instead.
constexpr LONG kTitleBarHeight = 20;

inline constexpr const char* kFrameClass = "#1";

struct ClassInfo {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

struct Window {
    HWND hwnd = 0;
    std::string cls;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    HWND parent = 0;
    HWND owner = 0;
    ULONG id = 0;
    ULONG style = 0;
    std::string text;
    // Relative to the parent; the desktop's origin is the screen's bottom left.
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool visible = false;
    bool isFrame = false;
    bool destroying = false;
    ULONG frameFlags = 0;
    HWND ownedAccelTable = 0; // loaded for the frame by FCF_ACCELTABLE
    // Frames: minimized or maximized, and the rectangle a maximized frame
    // goes back to when restored.
    FrameState frameState = FrameState::Normal;
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
    HMODULE resourceModule = 0; // a frame's: the module its resources come from
    std::vector<HWND> children;
    // Presentation parameters set on this window (inherited ones live on its parents).
    std::map<ULONG, std::vector<BYTE>> presParams;
    // Top-level frames: how the desktop was asked to keep them.
    FrameKeeping keeping;
    // The tool tips it offers, in its own coordinates (desktop_hints.h).
    std::vector<ToolTipArea> toolTips;
};

struct Timer {
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG period = 0;
    std::uint64_t due = 0;
};

// One presentation space: its window, attributes and logical fonts.
struct PresentationSpace {
    HWND hwnd = 0;
    bool fromBeginPaint = false;
    bool rgbMode = false;
    LONG color = -3; // CLR_DEFAULT
    LONG mix = 0;    // FM_DEFAULT
    POINTL position;
    LONG charSet = 0;                 // LCID_DEFAULT: the window's font
    std::map<LONG, int> logicalFonts; // lcid -> font id
    // Between WinBeginPaint and WinEndPaint: the area being painted
    // (window coordinates), outside which nothing is drawn.
    std::optional<RECTL> paintClip;
    LONG pattern = 0;   // PATSYM_DEFAULT
    LONG backColor = 0; // CLR_BACKGROUND
};

// Fonts get one id per distinct request, for the life of the window system;
// a font's match number (lMatch) is its id + 1.
struct FontRegistry {
    std::vector<FontRequest> fonts;
    std::vector<std::optional<FontMeasures>> measures;
    std::map<std::string, int> byNameSize; // name-size text -> id
};

struct PaintState {
    HPS nextHps = 0;
    std::map<HPS, PresentationSpace> spaces;
    FontRegistry registry;
    // Bitmaps loaded for drawing (bitmap.h), by handle.
    LHANDLE nextBitmap = 0;
    std::map<LHANDLE, SharedBitmap> bitmaps;
};

// The popup menu while it is open: the menu, who hears of it, and the
// submenus open now, outermost first.
struct PopupState {
    HWND menu = 0;
    HWND owner = 0;
    std::vector<HWND> openSubmenus;
};

// A WinTrackRect in progress, in screen coordinates.
struct TrackState {
    TRACKINFO info;
    RECTL start;   // where the rectangle was
    RECTL base;    // where it is apart from the pointer's move since `anchor`
    RECTL current; // where it is now
    std::optional<POINTL> anchor;
    POINTL pointer;
    HWND frame = 0;
    POINTL frameStart;
    bool done = false;
    bool accepted = false;
};

struct State {
    bool initialized = false;
    bool queueCreated = false;
    bool quitDeferred = false;
    // The session asked the program to end (driverTerminationRequested):
    // message boxes close as Cancel would, and frames with a task-list
    // entry created from now on are asked to close too.
    bool terminating = false;
    HWND nextHandle = 0;
    std::unique_ptr<Driver> driver;
    std::map<HWND, Window> windows;
    std::map<std::string, ClassInfo> classes;
    std::deque<QMSG> queue;
    std::vector<Timer> timers;
    std::set<HWND> paintPending;
    // What is invalid in each window (its coordinates), bounding rectangles;
    // a frame's own entry is its background, which no window paints.
    std::map<HWND, RECTL> invalid;
    MessageBoxResponder responder;
    FileDialogResponder fileDialogResponder;
    PaintState paint;
    // Activation and focus (pm.h).
    HWND active = 0;
    HWND focus = 0;
    std::map<HWND, HWND> lastFocus; // frame -> the window in it that had the focus
    // Mouse buttons held now (bit n-1 for button n), the frame the last press
    // went to, where the pointer was last seen on the screen, and the button
    // whose press is being dispatched now (0: none).
    unsigned buttonsHeld = 0;
    HWND pressedFrame = 0;
    POINTL pointer;
    int dispatchingPress = 0;
    // Keys whose press became an accelerator or help: their release is
    // swallowed too; and keys whose press reached a window as WM_CHAR. A
    // release whose press went elsewhere (the key that chose a menu item)
    // reaches nobody. Keyed by scan code, else virtual key, else character.
    std::set<ULONG> consumedKeys;
    std::set<ULONG> keysDown;
    std::optional<PopupState> popup;
    TrackState* track = nullptr;
    // WinQueryTaskSizePos's cascade: how many steps in the next window goes.
    int taskCascade = 0;
};

State& state();
Window* findWindow(HWND hwnd);
// Takes the next message that matches, in the queue's order of priority.
bool takeMessage(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove);
// One step of a modal loop: dispatch one message, waiting for one if needed.
void runQueueOnce();
void layoutFrameControls(Window& frame);
HWND topLevelFrameOf(HWND hwnd);
// Where a window's origin lies on the screen (y up).
POINTL screenOriginOf(HWND hwnd);
// Moves the focus (and the activation with it) and sends the messages;
// `fromDesktop` when the desktop already did it (the driver is not told).
void changeFocus(HWND newFocus, bool fromDesktop);
// The window system forgets a window that goes (focus, popup, track).
void forgetInputStateOf(HWND hwnd);
// The popup menu closes: WM_MENUEND for its open submenus and itself.
void closePopupMenu();
// A menu window's items changed: an open popup shows it.
void menuChanged(HWND menu);
// A scan code for keys the desktop gave none (PC set 1 codes).
UCHAR fallbackScanCode(USHORT vkey, USHORT ch);
// What a control shows may have changed through the window table (its text,
// place, visibility, enabling or presentation parameters, or those of a
// window it lies in): the driver hears of each control whose view did
// (control.cpp). The first looks at the window alone, the second at it and
// every window inside it.
void controlMayHaveChanged(HWND hwnd);
void controlsMayHaveChangedIn(HWND hwnd);
// The clipboard and the pointer at WinTerminate: the clipboard frees what
// it holds (clipboard.cpp), the pointer is the arrow again (pointer.cpp).
void clipboardTerminate();
void pointerTerminate();
// The queue is about to wait for input: a pointer the program set gives
// way to the windows' own (pointer.cpp).
void pointerBeforeWaiting();
// Painting's part of the window system's life (paint.cpp).
MRESULT dispatchPaint(const QMSG& message);
void forgetPresentationSpacesOf(HWND hwnd);
// For the other drawing calls (bitmap.cpp): a presentation space, where it
// draws now (null: nowhere), and one of its colours as RGB.
PresentationSpace* findPresentationSpace(HPS hps);
PaintSurface* surfaceOfSpace(const PresentationSpace& ps, PaintTarget& target);
std::optional<ULONG> colorOfSpace(const PresentationSpace& ps, LONG value);

// Frames and their controls (frame.cpp). WinCreateStdWindow makes the
// controls the flags ask for; layoutFrameControls places them and the
// client; a frame's title and its title bar's text are one
// (setFrameTitle answers false for other windows); windowGone lets the
// frame of a control that goes lay itself out again.
void createFrameControls(HWND frame, ULONG flags, HMODULE hmod, ULONG idResources);
bool setFrameTitle(HWND hwnd, const std::string& text);
void windowGone(HWND hwnd);
bool frameSysCommand(HWND frame, USHORT command);
// A window's origin in its top-level frame (frame coordinates), and its
// rectangle there.
POINTL originInFrame(HWND hwnd);
RECTL rectInFrameOf(HWND hwnd);
// WinSetWindowPos on a frame: SWP_MAXIMIZE and SWP_RESTORE become the
// rectangle they mean (before WM_ADJUSTFRAMEPOS); after the move, the new
// state is taken and shown.
void prepareFrameState(Window& frame, SWP& swp);
void applyFrameState(HWND frame, const SWP& swp);

// The menu bar (menu_bar.cpp): its items or a submenu's changed, and a
// menu window that goes.
void menuBarMenuChanged(HWND menu);
void menuBarMenuGone(HWND menu);
// The frame's menu bar (FID_MENU) came or went: lay out the frame again.
void frameMenuChanged(HWND frame);

// Invalid areas (update.cpp). A canvas window is painted on its frame's
// canvas by its procedure: a window of a program's class, or a control that
// paints itself; menus, frame controls and controls with views are not.
bool isCanvasWindow(HWND hwnd);
// The canvas windows of a top-level frame, visible ones only, parents
// before their children, in the order they are painted.
std::vector<HWND> canvasWindowsOf(HWND frame);
// Marks *rect (window coordinates; null: all of it) invalid without
// telling anyone, and the invalid area answered, and taken.
void markInvalid(HWND hwnd, const RECTL* rect);
std::optional<RECTL> invalidRectOf(HWND hwnd);
void takeInvalid(HWND hwnd);
// The frame's area *rect (frame coordinates) is to be painted again: its
// background and every canvas window over it.
void invalidateFrameArea(HWND frame, const RECTL& rect);
// A canvas window moved, changed size, showed or hid: what it covers and
// what it covered are painted again.
void canvasWindowPlaced(HWND hwnd, const RECTL& oldInFrame, bool wasShown);

} // namespace platform::pm
