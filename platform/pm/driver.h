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
// The window manager moved or sized a frame: take it as the new state.
void driverFrameGeometry(HWND frame, LONG x, LONG y, LONG cx, LONG cy);
// Default processing that other rooms of the window system add (the help
// manager answers WM_HELP, menus answer their own messages): WinDefWindowProc
// asks the handler for `msg` first; an empty answer falls through. Handlers
// stay registered across WinTerminate.
using DefaultHandler = std::function<std::optional<MRESULT>(HWND, ULONG, MPARAM, MPARAM)>;
void setDefaultHandler(ULONG msg, DefaultHandler handler);

// The earliest due time of any timer, for waiting.
std::optional<std::uint64_t> nextTimerDue();

} // namespace platform::pm
