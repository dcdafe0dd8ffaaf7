// Window table, queue and timers: the state of the window system and its
// rules. Drivers only show it and feed input back.
#include "platform/pm/core_state.h"

#include "platform/pm/accel.h"
#include "platform/pm/ink.h"
#include "platform/pm/menu.h"
#include "platform/pm/monitors.h"
#include "platform/pm/resources.h"

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/turn.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::pm {

namespace {

// useDriver fills this and WinInitialize moves it out, so a chosen driver serves one session.
// After WinTerminate the next WinInitialize makes the Qt driver unless useDriver was called again.
std::unique_ptr<Driver> pendingDriver;

constexpr HAB kAnchorBlock = 1;
constexpr HMQ kQueue = 1;
// createWindow counts upward from here and the counter is set back only by WinInitialize. Within a
// session the handle of a destroyed window is not given out again, so a stale one simply misses in
// the table.
constexpr HWND kFirstHandle = 0x80000001;
// How long the program may take to close after the display went away.
constexpr std::uint64_t kDisplayLostCloseMs = 5000;

// Message times are cut down to a ULONG. Timer due times are compared in the full 64 bits instead,
// so they must not be computed from this value.
ULONG queueTime() {
    return static_cast<ULONG>(platform::clock().millisecondsSinceBoot());
}

// A filter of 0 accepts messages for any window and also those with no window, while a real handle
// excludes the latter. The range includes both ends, and only 0 with 0 means no range: 0 to 5
// accepts just messages 0 through 5.
bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter != 0 && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    return m.msg >= first && m.msg <= last;
}

MRESULT frameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

} // namespace

// The one State is built at the first call and lives until the process ends. WinTerminate empties
// its members but does not replace the object, so a State& held across a call stays valid.
State& state() {
    static State s;
    return s;
}

// The pointer leads into the table and is good only until that window is erased. Any message sent
// can run a procedure that destroys the window, so look the handle up again after a send before
// using the pointer.
Window* findWindow(HWND hwnd) {
    auto& windows = state().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : &it->second;
}

// This takes effect at the next WinInitialize that really initializes; a driver already running is
// not replaced.
void useDriver(std::unique_ptr<Driver> driver) {
    pendingDriver = std::move(driver);
}

Driver& currentDriver() {
    assert(state().driver && "the window system is not initialized");
    return *state().driver;
}

// ---------------------------------------------------------------------------
// Anchor block and queue

} // namespace platform::pm

using namespace platform::pm;

// A second call during a session changes nothing and returns the same anchor block, so a driver
// waiting in pendingDriver stays there.
HAB WinInitialize(ULONG) {
    State& s = state();
    if (s.initialized) return kAnchorBlock;
    s.driver = pendingDriver ? std::move(pendingDriver) : makeQtDriver();
    s.nextHandle = kFirstHandle;
    s.initialized = true;
    // The frame class has to be entered for each session, because WinTerminate clears the class
    // table and WinCreateStdWindow builds its frames through it.
    s.classes[kFrameClass] = ClassInfo{frameWndProc, 0, 0};
    return kAnchorBlock;
}

BOOL WinTerminate(HAB) {
    State& s = state();
    if (!s.initialized) return FALSE;
    // Whatever is left goes without ceremony, as when a process ends.
    std::vector<HWND> tops;
    // The handles are collected first because WinDestroyWindow erases from the table this loop
    // walks. If a WM_DESTROY handler has already destroyed a later one, the call for it finds
    // nothing and returns FALSE.
    for (auto& [h, w] : s.windows)
        if (w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT) tops.push_back(h);
    for (HWND h : tops)
        WinDestroyWindow(h);
    // From here on no window procedure is needed any more. Clearing after the destruction also
    // drops whatever the WM_DESTROY handlers posted or started.
    s.windows.clear();
    s.classes.clear();
    s.queue.clear();
    s.timers.clear();
    s.paintPending.clear();
    s.invalid.clear();
    s.paint = PaintState{};
    s.active = s.focus = 0;
    s.lastFocus.clear();
    s.buttonsHeld = 0;
    s.pressedFrame = 0;
    s.dispatchingPress = 0;
    s.consumedKeys.clear();
    s.keysDown.clear();
    s.popup.reset();
    s.track = nullptr;
    s.taskCascade = 0;
    s.responder = nullptr;
    s.fileDialogResponder = nullptr;
    clipboardTerminate();
    pointerTerminate();
    s.queueCreated = false;
    s.terminating = false;
    s.quitDeferred = false;
    s.initialized = false;
    // The driver goes last: destroying windows above still reports hidden and destroyed frames to
    // it, and WinSendMsg calls it for each message.
    s.driver.reset();
    return TRUE;
}

// There is a single queue with a constant handle. Posting does not depend on this call, since
// WinPostMsg checks only that the system is initialized.
HMQ WinCreateMsgQueue(HAB, LONG) {
    state().queueCreated = true;
    return kQueue;
}

// Undelivered messages are dropped, but timers and pending paints are kept elsewhere and stay.
BOOL WinDestroyMsgQueue(HMQ) {
    State& s = state();
    s.queue.clear();
    s.queueCreated = false;
    return TRUE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
    return findWindow(hwnd) || hwnd == HWND_DESKTOP ? kAnchorBlock : NULLHANDLE;
}

namespace platform::pm {

// One timer that is due becomes one WM_TIMER; the next tick is one period
// after now, so a late queue never gets a burst of ticks.
static bool takeDueTimer(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    State& s = state();
    const std::uint64_t now = platform::clock().millisecondsSinceBoot();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (t.due > now) continue;
        // The tick exists only as this probe until it is taken, so the caller's filter is tried on
        // it without anything being queued.
        QMSG probe{t.hwnd, WM_TIMER, MPFROMLONG(t.id), 0, 0, {}};
        if (!matches(probe, filter, first, last)) continue;
        // The earliest due timer wins. The strict comparison means that of two due at the same
        // moment, the one started first is taken.
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    *out = QMSG{best->hwnd, WM_TIMER, MPFROMLONG(best->id), 0, queueTime(), {}};
    // With a period of 100, a tick due at 1000 but taken at 1350 is next due at 1450, not 1100. A
    // period of 0 counts as 1, or the timer would be due again at once. A peek that does not
    // remove leaves the due time alone.
    if (remove) best->due = now + std::max<ULONG>(best->period, 1);
    return true;
}

// A WM_PAINT is made here from the window's entry in paintPending and is not kept in the queue.
// Without removal the entry stays, so the next call finds the same paint again.
static bool takePaint(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    State& s = state();
    for (auto it = s.paintPending.begin(); it != s.paintPending.end(); ++it) {
        QMSG probe{*it, WM_PAINT, 0, 0, 0, {}};
        if (!matches(probe, filter, first, last)) continue;
        *out = probe;
        out->time = queueTime();
        if (remove) s.paintPending.erase(it);
        return true;
    }
    return false;
}

// Posted messages and input first, then paints, then timers.
bool takeMessage(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    State& s = state();
    // The first match in posting order is taken, and messages the filter passes over keep their
    // places. Paints and timers get their turn only when no queued message matches, so a steady
    // stream of posts holds them back.
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, filter, first, last)) continue;
        *out = *it;
        if (remove) s.queue.erase(it);
        return true;
    }
    if (takePaint(out, filter, first, last, remove)) return true;
    return takeDueTimer(out, filter, first, last, remove);
}

// An empty result means no timer is running, and the driver's wait then has no deadline.
std::optional<std::uint64_t> nextTimerDue() {
    std::optional<std::uint64_t> due;
    for (const Timer& t : state().timers)
        if (!due || t.due < *due) due = t.due;
    return due;
}

// This finds the latest due time within the slack, so that one wake-up can serve several timers.
// With earliest 1000, slack 15 and timers at 1000, 1010 and 1020 the result is 1010. With no timer
// in reach it is earliest itself.
std::uint64_t timerDueWithin(std::uint64_t earliest, std::uint64_t slackMs) {
    std::uint64_t latest = earliest;
    for (const Timer& t : state().timers)
        if (t.due > latest && t.due <= earliest + slackMs) latest = t.due;
    return latest;
}

// One turn for loops that have their own end condition: it waits at most once and dispatches at
// most one message.
void runQueueOnce() {
    QMSG m;
    if (!takeMessage(&m, 0, 0, 0, true)) {
        pointerBeforeWaiting();
        currentDriver().waitForEvents(nextTimerDue());
        // The wait may end without leaving a message. Returning then, instead of waiting again,
        // lets the calling loop look at its condition.
        if (!takeMessage(&m, 0, 0, 0, true)) return;
    }
    // The quit is taken off the queue and not dispatched. WinGetMsg sees quitDeferred later and
    // hands out a fresh WM_QUIT, so the program's main loop still ends.
    if (m.msg == WM_QUIT) {
        // A modal loop keeps the quit request for the loop that owns it.
        state().quitDeferred = true;
        return;
    }
    WinDispatchMsg(kAnchorBlock, &m);
}

// Unlike WinPostMsg this neither checks the window nor tells the driver of the message. If the
// window is gone by the time the message is taken, WinDispatchMsg drops it.
void driverPostInput(const QMSG& message) {
    state().queue.push_back(message);
}

void driverTerminationRequested() {
    state().terminating = true;
    // The closes are posted, not sent, so no window procedure runs and changes the table during
    // this walk. The flag set above stays until WinTerminate, which is how WinCreateStdWindow
    // knows to close task list frames made later.
    for (const auto& [hwnd, w] : state().windows)
        if (w.isFrame && w.parent == HWND_DESKTOP && (w.frameFlags & FCF_TASKLIST) && !w.destroying)
            WinPostMsg(hwnd, WM_CLOSE, 0, 0);
}

bool terminationRequested() {
    return state().initialized && state().terminating;
}

ULONG messageBoxEscapeAnswer(ULONG style) {
    switch (style & MB_BUTTONMASK) {
    case MB_OK: return MBID_OK;
    case MB_ENTER: return MBID_ENTER;
    case MB_YESNO: return MBID_NO;
    case MB_ABORTRETRYIGNORE: return MBID_ABORT;
    default: return MBID_CANCEL;
    }
}

// This does not return: both ways out end in _Exit, which runs no destructors or exit handlers and
// flushes no streams. That is why each is preceded by fflush.
void driverDisplayLost(std::unique_ptr<Driver> headless) {
    static bool ending = false;
    if (ending) {
        // Lost again while ending: nothing more can be done in order.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    ending = true;
    State& s = state();
    std::fprintf(stderr, "Veltrix: the display went away; ending in order.\n");
    // The old driver is in the middle of its own event handling, somewhere
    // below on this stack: it is left as it stands, never to be called again.
    (void)s.driver.release();
    // The replacement must be in place before anything below runs, since posting, sending and
    // waiting all go through state().driver.
    s.driver = std::move(headless);
    driverTerminationRequested();
    // The program's own close runs as it would from its loop, for a while.
    const std::uint64_t until = platform::clock().millisecondsSinceBoot() + kDisplayLostCloseMs;
    // The loop ends early when runQueueOnce has met a WM_QUIT. The time limit is looked at only
    // between turns, so a handler that is running is not cut short.
    while (!s.quitDeferred && platform::clock().millisecondsSinceBoot() < until)
        runQueueOnce();
    // What the program does after its loop: its windows go, and with them
    // (in their WM_DESTROY) everything they keep is saved.
    WinTerminate(kAnchorBlock);
    platform::releaseEventSemaphores();
    std::fflush(nullptr);
    std::_Exit(0);
}

// The desktop moved or sized a frame (the user dragged its border): the
// frame's procedure hears of it in WM_ADJUSTFRAMEPOS as of a move the
// program made, and what it changes there goes back to the desktop.
void driverFrameGeometry(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
    Window* w = findWindow(frame);
    if (!w) return;
    ULONG fl = 0;
    if (w->x != x || w->y != y) fl |= SWP_MOVE;
    if (w->cx != cx || w->cy != cy) fl |= SWP_SIZE;
    if (fl == 0) return;
    // The fields are filled by position, sizes before places and y before x; swapping any of these
    // still compiles. The frame's procedure edits this record in place, and the lines below read
    // its answer from it.
    SWP swp{fl, cy, cx, y, x, 0, frame};
    if (w->isFrame) {
        WinSendMsg(frame, WM_ADJUSTFRAMEPOS, MPFROMP(&swp), 0);
        // The procedure may have destroyed the frame, and then there is nothing left to place.
        if ((w = findWindow(frame)) == nullptr) return;
    }
    // A value counts only while its flag is still set. If the procedure clears SWP_MOVE, the
    // desktop's new position stands; the frame does not return to its old one.
    const LONG nx = (swp.fl & SWP_MOVE) ? swp.x : x, ny = (swp.fl & SWP_MOVE) ? swp.y : y;
    const LONG ncx = (swp.fl & SWP_SIZE) ? std::max<LONG>(0, swp.cx) : cx;
    const LONG ncy = (swp.fl & SWP_SIZE) ? std::max<LONG>(0, swp.cy) : cy;
    // This is compared before the new size is stored. A mere move leaves it false and the controls
    // are not laid out again.
    const bool sized = w->cx != ncx || w->cy != ncy;
    w->x = nx;
    w->y = ny;
    w->cx = ncx;
    w->cy = ncy;
    // The driver hears back only when the result differs from what it reported. If the desktop
    // says cx 300 and the procedure raises it to 400, the driver is told 400; if nothing was
    // altered there is no echo.
    if (nx != x || ny != y || ncx != cx || ncy != cy)
        state().driver->frameGeometryChanged(frame, nx, ny, ncx, ncy);
    if (sized) layoutFrameControls(*w);
}

// The climb stops at the window directly below the desktop or the object window, so a frame nested
// in another frame yields the outer one. If that top window is not a frame the result is
// NULLHANDLE.
HWND topLevelFrameOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT)
        w = findWindow(w->parent);
    return w && w->isFrame ? w->hwnd : NULLHANDLE;
}

} // namespace platform::pm

BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
    assert(pqmsg && "WinGetMsg needs a message record");
    State& s = state();
    for (;;) {
        // A quit kept back by a modal loop goes ahead of everything queued. The caller's window
        // filter is not applied to it, but its message range is: a caller asking only for other
        // messages leaves the quit pending.
        if (s.quitDeferred && matches(QMSG{0, WM_QUIT, 0, 0, 0, {}}, 0, msgFirst, msgLast)) {
            s.quitDeferred = false;
            *pqmsg = QMSG{0, WM_QUIT, 0, 0, queueTime(), {}};
            return FALSE;
        }
        currentDriver().pollEvents();
        if (takeMessage(pqmsg, hwndFilter, msgFirst, msgLast, true)) return pqmsg->msg != WM_QUIT;
        pointerBeforeWaiting();
        // A false answer means no event, timer or post can ever end the wait. Aborting with a
        // message shows this at once, where looping would spin or hang.
        if (!currentDriver().waitForEvents(nextTimerDue())) {
            std::fprintf(stderr, "WinGetMsg: nothing is queued and nothing can arrive\n");
            std::abort();
        }
    }
}

// This does not wait. Without PM_REMOVE the queue, the pending paints and the timers are left as
// they are, so the next call gives the same message. It answers TRUE for a WM_QUIT too, where
// WinGetMsg answers FALSE.
BOOL WinPeekMsg(HAB, QMSG* pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl) {
    assert(pqmsg && "WinPeekMsg needs a message record");
    currentDriver().pollEvents();
    return takeMessage(pqmsg, hwndFilter, msgFirst, msgLast, (fl & PM_REMOVE) != 0) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg) {
    if (!pqmsg || !findWindow(pqmsg->hwnd)) return 0;
    // The object lives until this function returns, so everything the handler sends or runs falls
    // within the same turn.
    const platform::QueueTurn turn;
    if (pqmsg->msg == WM_PAINT) return dispatchPaint(*pqmsg);
    // A track started while a press is handled follows that press's button.
    int press = 0;
    if (pqmsg->msg == WM_BUTTON1DOWN) press = 1;
    if (pqmsg->msg == WM_BUTTON2DOWN) press = 2;
    State& s = state();
    // A handler may run a loop of its own that dispatches further messages. If a timer tick
    // arrives during a button 1 press, the value goes from 1 to 0 for the tick and back to 1
    // afterwards.
    const int outer = s.dispatchingPress;
    s.dispatchingPress = press;
    const MRESULT r = WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    state().dispatchingPress = outer;
    return r;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    State& s = state();
    if (!s.initialized) return FALSE;
    // A message without a window is allowed: it reaches whoever takes it from the queue, and
    // WinDispatchMsg ignores it. Any other handle must exist now, though its window may still be
    // destroyed before delivery.
    if (hwnd != NULLHANDLE && !findWindow(hwnd)) return FALSE;
    QMSG m{hwnd, msg, mp1, mp2, queueTime(), {}};
    s.queue.push_back(m);
    s.driver->messagePosted(m);
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    // A missing window answers 0, which a procedure may also return, so the caller cannot tell the
    // two apart by the result.
    if (!w) return 0;
    state().driver->messageSent(QMSG{hwnd, msg, mp1, mp2, queueTime(), {}});
    PFNWP proc = w->proc; // the procedure may change or destroy the window
    return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Classes and procedures

BOOL WinRegisterClass(HAB, const char* pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData) {
    if (!pszClassName || !*pszClassName || !pfnWndProc) return FALSE;
    // Registering a name again replaces its entry. Windows that already exist keep their
    // procedure, because createWindow copied it from the class.
    state().classes[pszClassName] = ClassInfo{pfnWndProc, flStyle, cbWindowData};
    return TRUE;
}

namespace platform::pm {
// The map is built at first use, so handlers can be set from static initializers in any order. It
// is not part of State and therefore outlives WinTerminate.
static std::map<ULONG, DefaultHandler>& defaultHandlers() {
    static std::map<ULONG, DefaultHandler> handlers;
    return handlers;
}
// Each message has one handler: setting another replaces it, and an empty one removes it.
void setDefaultHandler(ULONG msg, DefaultHandler handler) {
    if (handler)
        defaultHandlers()[msg] = std::move(handler);
    else
        defaultHandlers().erase(msg);
}
} // namespace platform::pm

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A registered handler comes before the built-in behaviour. When it gives no answer, the
    // message goes on to the switch below.
    if (auto it = defaultHandlers().find(msg); it != defaultHandlers().end())
        if (auto answer = it->second(hwnd, msg, mp1, mp2)) return *answer;
    switch (msg) {
    // The quit is queued under this window's handle. It waits behind what is already posted, and
    // it is removed if the window is destroyed before it is taken.
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, 0, 0); return 0;
    case WM_CHAR: {
        // Shift+F10 and the Menu key ask for the window's popup menu.
        const USHORT flags = SHORT1FROMMP(mp1);
        // The second half of mp2 is a virtual key only when the flag says so; otherwise 0 stands
        // for none.
        const USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
        const USHORT mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
        // F10 needs Shift and no other modifier, while the Menu key also works with Shift held.
        // Releases and repeats are turned away below, so holding the key down asks for one menu.
        const bool menuKey = (vkey == VK_F10 && mods == KC_SHIFT) ||
                             (vkey == VK_CONTEXTMENU && !(mods & (KC_CTRL | KC_ALT)));
        if (!menuKey || (flags & (KC_KEYUP | KC_PREVDOWN))) return 0;
        WinSendMsg(hwnd, WM_CONTEXTMENU, MPFROM2SHORT(0, 0), MPFROM2SHORT(0, FALSE));
        return TRUE;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: {
        // A click brings its frame forward as the active window.
        const HWND frame = topLevelFrameOf(hwnd);
        if (frame && state().active != frame) WinSetActiveWindow(HWND_DESKTOP, frame);
        return 0;
    }
    default: return 0;
    }
}

// The caller gets the old procedure to pass on what it does not handle. Only this window changes;
// its class and the other windows keep theirs.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = findWindow(hwnd);
    if (!w || !pfnwp) return nullptr;
    PFNWP previous = w->proc;
    w->proc = pfnwp;
    // A control may show differently once its procedure is another's (a
    // subclassed text paints itself).
    controlMayHaveChanged(hwnd);
    return previous;
}

namespace platform::pm {
namespace {

MRESULT frameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CLOSE: {
        // The frame hands closing to its client, whose default ends the loop.
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        // Closing from the system menu runs: SC_CLOSE posts WM_CLOSE to the frame, the frame sends
        // it here to the client, and the client's default posts WM_QUIT. A client that answers
        // WM_CLOSE itself can stop the chain.
        if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    // The proposed placement is accepted as it stands. A subclass changes it by writing into the
    // SWP that mp1 points to, not through its answer.
    case WM_ADJUSTFRAMEPOS: return 0;
    // Commands, menu notices and help requests are the client's business.
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_MENUEND:
    case WM_HELP:
    // The frame's scroll bars are its own; what they say is the client's.
    case WM_VSCROLL:
    case WM_HSCROLL: {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        if (client) return WinSendMsg(client, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) {
            // Posting lets the current command finish before closing begins.
            WinPostMsg(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        if (frameSysCommand(hwnd, SHORT1FROMMP(mp1))) return 0;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND createWindow(HWND parent, const std::string& cls, const char* text, ULONG style, LONG x,
                  LONG y, LONG cx, LONG cy, HWND owner, ULONG id, ULONG frameFlags,
                  const void* ctlData, const void* presParams, bool sendCreate) {
    State& s = state();
    if (!s.initialized) return NULLHANDLE;
    auto cit = s.classes.find(cls);
    if (cit == s.classes.end()) return NULLHANDLE;
    if (parent != HWND_DESKTOP && parent != HWND_OBJECT && !findWindow(parent)) return NULLHANDLE;
    const HWND hwnd = s.nextHandle++;
    Window w;
    w.hwnd = hwnd;
    w.cls = cls;
    w.proc = cit->second.proc;
    w.classStyle = cit->second.style;
    w.parent = parent;
    w.owner = owner;
    w.id = id;
    // Visibility is kept in w.visible, not in the style. The window stays out of sight while
    // WM_CREATE runs, and the full style still reaches the procedure in the CREATESTRUCT.
    w.style = style & ~WS_VISIBLE;
    w.text = text ? text : "";
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    w.isFrame = cls == kFrameClass;
    w.frameFlags = frameFlags;
    // The window must be in the table before WM_CREATE is sent: WinSendMsg looks it up there, and
    // the procedure may already use its handle or create children under it.
    s.windows.emplace(hwnd, std::move(w));
    if (Window* p = findWindow(parent)) p->children.push_back(hwnd);

    if (sendCreate) {
        CREATESTRUCT cs;
        cs.pPresParams = presParams;
        cs.pCtlData = ctlData;
        cs.id = id;
        cs.hwndOwner = owner;
        cs.x = x;
        cs.y = y;
        cs.cx = cx;
        cs.cy = cy;
        cs.flStyle = style;
        cs.pszText = text;
        cs.pszClass = cls.c_str();
        cs.hwndParent = parent;
        // The CREATESTRUCT lives on this stack, so the procedure must copy what it wants to keep.
        // On refusal the window goes through the ordinary destruction and also receives
        // WM_DESTROY.
        if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(ctlData), MPFROMP(&cs)) != 0) {
            // A procedure that answers TRUE refuses to be created.
            WinDestroyWindow(hwnd);
            return NULLHANDLE;
        }
    }
    if ((style & WS_VISIBLE) && findWindow(hwnd)) WinShowWindow(hwnd, TRUE);
    // The procedure may have destroyed the window while it was being created or shown, so the
    // handle is checked before it is returned.
    return findWindow(hwnd) ? hwnd : NULLHANDLE;
}

} // namespace
} // namespace platform::pm

HWND WinCreateWindow(HWND hwndParent, const char* pszClass, const char* pszName, ULONG flStyle,
                     LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND, ULONG id,
                     const void* pCtlData, const void* pPresParams) {
    if (!pszClass) return NULLHANDLE;
    return createWindow(hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner, id, 0,
                        pCtlData, pPresParams, true);
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags,
                        const char* pszClientClass, const char* pszTitle, ULONG flClientStyle,
                        HMODULE hmod, ULONG idResources, HWND* phwndClient) {
    if (phwndClient) *phwndClient = NULLHANDLE;
    State& s = state();
    if (!s.initialized) return NULLHANDLE;
    const ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    // The client's class is checked before the frame is made, so an unknown one fails with nothing
    // to undo.
    if (pszClientClass && *pszClientClass && !s.classes.count(pszClientClass)) return NULLHANDLE;

    // The frame starts hidden, with no size and without a WM_CREATE. It is shown only at the end,
    // once its controls and client are in place.
    const HWND frame = createWindow(hwndParent, kFrameClass, pszTitle, flStyle & ~WS_VISIBLE, 0, 0,
                                    0, 0, NULLHANDLE, idResources, flags, nullptr, nullptr, false);
    if (!frame) return NULLHANDLE;
    Window* fw = findWindow(frame);
    fw->style = flStyle & ~WS_VISIBLE;
    fw->resourceModule = hmod;
    if (hwndParent == HWND_DESKTOP) {
        FrameDescription description{frame, flags, flStyle, fw->text, std::nullopt};
        // The frame's icon is the module's icon with the frame's resource id.
        if (flags & FCF_ICON)
            if (const IconImage* icon = findIcon(hmod, idResources)) description.icon = *icon;
        s.driver->frameCreated(description);
    }
    // The frame's keys come from the table with the frame's resource id; a
    // missing table leaves the frame without one, as a missing menu would.
    if (flags & FCF_ACCELTABLE) {
        const HACCEL table = WinLoadAccelTable(kAnchorBlock, hmod, idResources);
        // The table is recorded as owned only if it was really set; WinDestroyWindow destroys it
        // with the frame.
        if (table && WinSetAccelTable(kAnchorBlock, table, frame))
            findWindow(frame)->ownedAccelTable = table;
    }
    createFrameControls(frame, flags, hmod, idResources);
    if (!findWindow(frame)) return NULLHANDLE;

    if (pszClientClass && *pszClientClass) {
        // The frame's controls show with the frame: the client is visible
        // whatever style it was given.
        const HWND client = createWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE,
                                         0, 0, 0, 0, frame, FID_CLIENT, 0, nullptr, nullptr, true);
        if (!client) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
        if (phwndClient) *phwndClient = client;
    }
    if (!findWindow(frame)) return NULLHANDLE;
    layoutFrameControls(*findWindow(frame));
    if (!findWindow(frame)) return NULLHANDLE;
    // A frame that comes after the session asked to end goes the same way.
    if (s.terminating && hwndParent == HWND_DESKTOP && (flags & FCF_TASKLIST))
        WinPostMsg(frame, WM_CLOSE, 0, 0);
    if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
    return frame;
}

BOOL WinDestroyWindow(HWND hwnd) {
    State& s = state();
    Window* w = findWindow(hwnd);
    if (!w || w->destroying) return FALSE;
    // The mark stops a WM_DESTROY handler that calls WinDestroyWindow on the same window from
    // starting the work a second time.
    w->destroying = true;
    const bool topFrame = w->isFrame && w->parent == HWND_DESKTOP;
    if (w->visible && topFrame) s.driver->frameVisibilityChanged(hwnd, false, false);
    w->visible = false;

    // The window hears of its end first, then its children: a client's
    // WM_DESTROY may still ask its frame where it stands.
    WinSendMsg(hwnd, WM_DESTROY, 0, 0);
    if ((w = findWindow(hwnd)) == nullptr) return TRUE;
    // A copy is walked because each child removes itself from the parent's list as it goes.
    const std::vector<HWND> children = w->children;
    for (HWND c : children)
        WinDestroyWindow(c);

    w = findWindow(hwnd);
    if (w->ownedAccelTable) WinDestroyAccelTable(w->ownedAccelTable);
    forgetInputStateOf(hwnd);
    windowGone(hwnd);
    w = findWindow(hwnd);
    if (Window* p = findWindow(w->parent)) std::erase(p->children, hwnd);
    std::erase_if(s.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    // This comes after WM_DESTROY and the children, so that messages posted to the window during
    // its own destruction go too. The table entry is erased last, as the steps before it still
    // work with the handle.
    std::erase_if(s.queue, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
    s.paintPending.erase(hwnd);
    s.invalid.erase(hwnd);
    forgetPresentationSpacesOf(hwnd);
    if (topFrame) s.driver->frameDestroyed(hwnd);
    s.windows.erase(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    return findWindow(hwnd) ? TRUE : FALSE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = findWindow(hwnd);
    if (!w) return NULLHANDLE;
    switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    default: return NULLHANDLE;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* p = findWindow(hwndParent);
    if (!p) return NULLHANDLE;
    // Only direct children are searched, and where ids repeat the first in the list wins.
    for (HWND c : p->children)
        if (Window* w = findWindow(c); w && w->id == id) return c;
    return NULLHANDLE;
}

// ---------------------------------------------------------------------------
// Positions, visibility, texts

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    State& s = state();
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    // From here on the request is read from swp and not from the parameters, because the frame's
    // procedure may rewrite it in WM_ADJUSTFRAMEPOS.
    SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd};
    if (!w->isFrame) swp.fl &= ~(SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
    if (w->isFrame) prepareFrameState(*w, swp);
    constexpr ULONG kPlacing = SWP_MOVE | SWP_SIZE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;
    if (w->isFrame && (swp.fl & kPlacing) && !(swp.fl & SWP_NOADJUST)) {
        WinSendMsg(hwnd, WM_ADJUSTFRAMEPOS, MPFROMP(&swp), 0);
        if ((w = findWindow(hwnd)) == nullptr) return FALSE;
    }
    const LONG oldCx = w->cx, oldCy = w->cy;
    const LONG oldX = w->x, oldY = w->y;
    // The old rectangle and visibility must be taken before anything changes; canvasWindowPlaced
    // needs them further down.
    const RECTL oldInFrame = rectInFrameOf(hwnd);
    const bool wasShown = WinIsWindowVisible(hwnd) != FALSE;
    if (swp.fl & SWP_MOVE) {
        w->x = swp.x;
        w->y = swp.y;
    }
    if (swp.fl & SWP_SIZE) {
        w->cx = std::max<LONG>(0, swp.cx);
        w->cy = std::max<LONG>(0, swp.cy);
    }
    const bool topFrame = w->isFrame && w->parent == HWND_DESKTOP;
    const bool placed = w->x != oldX || w->y != oldY || w->cx != oldCx || w->cy != oldCy;
    // A frame going back to normal is shown so before it is placed; a
    // maximized one is placed by the desktop.
    const bool restoring = (swp.fl & SWP_RESTORE) != 0;
    if (w->isFrame && restoring) applyFrameState(hwnd, swp);
    if ((w = findWindow(hwnd)) == nullptr) return FALSE;
    if ((swp.fl & (SWP_MOVE | SWP_SIZE)) && topFrame && !(swp.fl & SWP_MAXIMIZE))
        s.driver->frameGeometryChanged(hwnd, w->x, w->y, w->cx, w->cy);
    if (w->isFrame && !restoring) applyFrameState(hwnd, swp);
    if ((w = findWindow(hwnd)) == nullptr) return FALSE;
    // Asking for the size the window already has brings no WM_SIZE. Otherwise a frame lays out its
    // controls, and any other window is told its old size in mp1 and its new one in mp2.
    if ((swp.fl & SWP_SIZE) && (oldCx != w->cx || oldCy != w->cy)) {
        if (w->isFrame)
            layoutFrameControls(*w);
        else
            WinSendMsg(hwnd, WM_SIZE,
                       MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                       MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
    }
    if ((w = findWindow(hwnd)) == nullptr) return FALSE;
    if ((swp.fl & SWP_ZORDER) && swp.hwndInsertBehind == HWND_TOP && topFrame)
        s.driver->frameRaised(hwnd);
    if ((swp.fl & SWP_DEACTIVATE) && !(swp.fl & SWP_ACTIVATE) && topFrame && s.active == hwnd)
        changeFocus(NULLHANDLE, false);
    if (swp.fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
    // Activating alone does not show a hidden window; that takes SWP_SHOW. A window already
    // visible still passes here when activated, so the driver hears of the activation.
    if ((swp.fl & SWP_SHOW) || ((swp.fl & SWP_ACTIVATE) && w->visible)) {
        if (Window* sw = findWindow(hwnd); sw && (!sw->visible || (swp.fl & SWP_ACTIVATE))) {
            sw->visible = true;
            if (topFrame)
                s.driver->frameVisibilityChanged(hwnd, true, (swp.fl & SWP_ACTIVATE) != 0);
        }
    }
    if ((swp.fl & SWP_ACTIVATE) && topFrame && WinIsWindowVisible(hwnd))
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
    if (!w->isFrame && findWindow(hwnd) && isCanvasWindow(hwnd) &&
        (placed || wasShown != (WinIsWindowVisible(hwnd) != FALSE)))
        canvasWindowPlaced(hwnd, oldInFrame, wasShown);
    if (swp.fl & (SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
        controlsMayHaveChangedIn(hwnd);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp) {
    Window* w = findWindow(hwnd);
    if (!w || !pswp) return FALSE;
    ULONG fl = w->visible ? SWP_SHOW : SWP_HIDE;
    if (w->frameState == FrameState::Minimized) fl |= SWP_MINIMIZE;
    if (w->frameState == FrameState::Maximized) fl |= SWP_MAXIMIZE;
    *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, 0, hwnd};
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl) {
    if (hwnd == HWND_DESKTOP && prcl && state().initialized) {
        // The desktop window spans every monitor.
        const std::vector<Monitor> monitors = desktopMonitors();
        // The rectangle grows from the first monitor, so the list must not be empty. Monitors
        // spanning 0 to 1920 and 1920 to 3200 give a desktop from 0 to 3200.
        RECTL all = monitors.front().rect;
        for (const Monitor& m : monitors) {
            all.xLeft = std::min(all.xLeft, m.rect.xLeft);
            all.yBottom = std::min(all.yBottom, m.rect.yBottom);
            all.xRight = std::max(all.xRight, m.rect.xRight);
            all.yTop = std::max(all.yTop, m.rect.yTop);
        }
        *prcl = all;
        return TRUE;
    }
    Window* w = findWindow(hwnd);
    if (!w || !prcl) return FALSE;
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    const bool show = fShow != FALSE;
    // No change means no message and no call to the driver, so repeated calls cost nothing.
    if (w->visible == show) return TRUE;
    w->visible = show;
    if (w->isFrame && w->parent == HWND_DESKTOP)
        state().driver->frameVisibilityChanged(hwnd, show, false);
    WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE), 0);
    if (Window* sw = findWindow(hwnd); sw && !sw->isFrame && isCanvasWindow(hwnd))
        canvasWindowPlaced(hwnd, rectInFrameOf(hwnd), !show);
    controlsMayHaveChangedIn(hwnd);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    // One hidden ancestor hides the window. The climb ends where a parent is not in the table, as
    // with the desktop; the last lookup tells an unknown handle, for which the loop never ran,
    // from a visible window.
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent))
        if (!w->visible) return FALSE;
    return findWindow(hwnd) ? TRUE : FALSE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
    if (!WinIsWindowVisible(hwnd)) return FALSE;
    const HWND frame = topLevelFrameOf(hwnd);
    return frame && currentDriver().frameFullyCovered(frame) ? FALSE : TRUE;
}

BOOL WinSetWindowText(HWND hwnd, const char* pszText) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    const std::string text = pszText ? pszText : "";
    if (setFrameTitle(hwnd, text)) return TRUE;
    w->text = text;
    controlMayHaveChanged(hwnd);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer) {
    Window* w = findWindow(hwnd);
    if (!w || !pchBuffer || cchBufferMax <= 0) return 0;
    // One place is kept for the closing zero. "Hello" into a buffer of 4 gives "Hel" and returns
    // 3, so the count leaves out the zero.
    const std::size_t n =
        std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(cchBufferMax) - 1);
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

BOOL WinFlashWindow(HWND hwnd, BOOL fFlash) {
    const HWND frame = topLevelFrameOf(hwnd);
    if (!frame) return FALSE;
    state().driver->frameFlashed(frame, fFlash != FALSE);
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    const ScreenSize screen = currentDriver().screenSize();
    switch (iSysValue) {
    case SV_CXSCREEN: return screen.cx;
    case SV_CYSCREEN: return screen.cy;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Timers

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    State& s = state();
    // An id of 0 is refused because 0 is the answer for failure.
    if (!findWindow(hwnd) || idTimer == 0) return 0;
    const std::uint64_t due =
        platform::clock().millisecondsSinceBoot() + std::max<ULONG>(dtTimeout, 1);
    // Starting a timer that already runs for this window and id resets its period and due time, so
    // there is never a second one ticking beside it.
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == idTimer) {
            t.period = dtTimeout;
            t.due = due;
            return idTimer;
        }
    }
    s.timers.push_back(Timer{hwnd, idTimer, dtTimeout, due});
    return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    auto& timers = state().timers;
    // Ticks are made only when a message is taken, so once the timer is erased none of its ticks
    // is left waiting in the queue.
    const auto n =
        std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    return n ? TRUE : FALSE;
}
