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

    // Takes whatever input arrived without waiting.
    virtual void pollEvents() = 0;
    // Waits for input until the deadline on platform::clock() (none: no
    // timer is running). Answers false when nothing can ever arrive.
    virtual bool waitForEvents(std::optional<std::uint64_t> deadlineMs) = 0;

    // Shows a box and calls runQueueOnce until the user answers it.
    virtual ULONG runMessageBox(const MessageBoxRequest& request,
                                const std::function<void()>& runQueueOnce) = 0;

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
