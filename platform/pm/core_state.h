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
    bool minimized = false; // a top-level frame shown as an icon (or not at all)
    ULONG frameFlags = 0;
    HWND ownedAccelTable = 0; // loaded for the frame by FCF_ACCELTABLE
    std::vector<HWND> children;
    // Presentation parameters set on this window (inherited ones live on its parents).
    std::map<ULONG, std::vector<BYTE>> presParams;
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
    HWND nextHandle = 0;
    std::unique_ptr<Driver> driver;
    std::map<HWND, Window> windows;
    std::map<std::string, ClassInfo> classes;
    std::deque<QMSG> queue;
    std::vector<Timer> timers;
    std::set<HWND> paintPending;
    MessageBoxResponder responder;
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
// Painting's part of the window system's life (paint.cpp).
MRESULT dispatchPaint(const QMSG& message);
void forgetPresentationSpacesOf(HWND hwnd);

} // namespace platform::pm
