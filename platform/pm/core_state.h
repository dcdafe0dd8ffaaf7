// The window system's state, shared by the parts of platform/pm (not by the
// program above it).
#pragma once

#include "platform/pm/driver.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::pm {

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
    std::vector<HWND> children;
};

struct Timer {
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG period = 0;
    std::uint64_t due = 0;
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
};

State& state();
Window* findWindow(HWND hwnd);
// Takes the next message that matches, in the queue's order of priority.
bool takeMessage(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove);
// One step of a modal loop: dispatch one message, waiting for one if needed.
void runQueueOnce();
void layoutFrameControls(Window& frame);
HWND topLevelFrameOf(HWND hwnd);

} // namespace platform::pm
