// A small window-system program for the end-to-end input script: a
// frameless strip with the program's popup menu and keys, handled the way
// the main window handles them, reporting every message of interest on
// standard output, one line each.
//
//   input_probe            the strip, at (300, 300) of the screen
//   input_probe --cover X Y CX CY
//                          a titled window there (y up), to cover the strip
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"
#include "resources/veltrix_resources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Creates one frame, either the strip or a covering window, and prints the messages its procedures
// receive. In strip mode probeFrameProc sits in front of the frame's own procedure and keeps
// proposed positions on the screen, while probeProc handles the client: button 1 starts a drag
// through trackFrame(), button 2 opens the popup menu, and a timer raises the strip when it is
// hidden. The handles and screen size are shared at file level because the window procedures are
// given only a message; main() fills them in before the message loop starts.
HWND frame = 0, client = 0, menu = 0;
// Set only in strip mode, when the frame is subclassed; probeFrameProc passes every message on to
// it.
PFNWP framePrevious = nullptr;
LONG screenCx = 0, screenCy = 0;

// The one command whose check mark is toggled here; other commands are only printed.
constexpr USHORT kFloatOnTop = 273;

MRESULT probeFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_HITTEST)
        std::printf("HITTEST %d %d\n", static_cast<SHORT>(SHORT1FROMMP(mp1)),
                    static_cast<SHORT>(SHORT2FROMMP(mp1)));
    if (msg == WM_ADJUSTFRAMEPOS) {
        // mp1 points at the proposed position, so changes made here are what the previous
        // procedure goes on to see.
        SWP& swp = *PVOIDFROMMP<SWP>(mp1);
        SWP now;
        WinQueryWindowPos(hwnd, &now);
        // Without SWP_SIZE the proposed size means nothing (trackFrame() passes 0 by 0), so the
        // present size is used.
        const LONG cx = (swp.fl & SWP_SIZE) ? swp.cx : now.cx;
        const LONG cy = (swp.fl & SWP_SIZE) ? swp.cy : now.cy;
        // On a screen 1024 wide, a strip of 160 proposed at x = 1000 is put back to 864.
        if (swp.x + cx > screenCx) swp.x = screenCx - cx;
        if (swp.y + cy > screenCy) swp.y = screenCy - cy;
        // Tested last, so that a window larger than the screen ends up at 0 and not at a negative
        // position.
        if (swp.x < 0) swp.x = 0;
        if (swp.y < 0) swp.y = 0;
    }
    return framePrevious(hwnd, msg, mp1, mp2);
}

void trackFrame() {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    TRACKINFO ti;
    ti.cxBorder = ti.cyBorder = 1;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;
    // The rectangle is held as edges, not as a size: a 160 by 40 strip at (300, 300) gives 300,
    // 300, 460, 340.
    ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    ti.rclBoundary = RECTL{0, 0, screenCx, screenCy};
    ti.ptlMaxTrackSize = POINTL{swp.cx, swp.cy};
    ti.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
    // Returns when the drag is over; a false result means it was cancelled, and the frame is left
    // where it was.
    if (WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti)) {
        WinSetWindowPos(frame, NULLHANDLE, ti.rclTrack.xLeft, ti.rclTrack.yBottom, 0, 0, SWP_MOVE);
        // Read back, because probeFrameProc may have altered the position asked for.
        WinQueryWindowPos(frame, &swp);
        std::printf("TRACKED %d %d\n", swp.x, swp.y);
    } else {
        std::printf("TRACK CANCELLED\n");
    }
}

MRESULT probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DOWN:
        std::printf("BUTTON1DOWN %d %d\n", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        trackFrame();
        break;
    case WM_BUTTON1DBLCLK: std::printf("BUTTON1DBLCLK\n"); break;
    case WM_BUTTON2DOWN:
        std::printf("BUTTON2DOWN %d %d\n", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        WinSetActiveWindow(HWND_DESKTOP, frame);
        WinPopupMenu(frame, frame, menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), 0,
                     PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
        return 0;
    case WM_BUTTON2DBLCLK: std::printf("BUTTON2DBLCLK\n"); break;
    case WM_INITMENU: std::printf("INITMENU %u\n", SHORT1FROMMP(mp1)); break;
    case WM_MENUEND: std::printf("MENUEND %u\n", SHORT1FROMMP(mp1)); break;
    case WM_COMMAND: {
        const USHORT id = SHORT1FROMMP(mp1);
        std::printf("COMMAND %u %u\n", id, SHORT1FROMMP(mp2));
        if (id == kFloatOnTop) {
            // The menu itself holds the state: it is queried, inverted and written back, and the
            // line printed gives the new state.
            const bool on = WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                       MPFROMSHORT(MIA_CHECKED)) != 0;
            WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                       MPFROM2SHORT(MIA_CHECKED, on ? 0 : MIA_CHECKED));
            std::printf("CHECKED %u %d\n", id, on ? 0 : 1);
        }
        return 0;
    }
    case WM_CHAR:
        // Prints the key flags, the low byte of the character code and the virtual key, in that
        // order.
        std::printf("CHAR 0x%04x %u %u%s\n", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2) & 0xFF,
                    SHORT2FROMMP(mp2), (SHORT1FROMMP(mp1) & KC_KEYUP) ? " up" : "");
        break;
    case WM_FOCUSCHANGE: std::printf("FOCUS %s\n", SHORT1FROMMP(mp2) ? "gained" : "lost"); break;
    case WM_TIMER:
        // The keep-visible rule: raised, not activated, when fully covered.
        if (!WinIsWindowShowing(hwnd)) {
            std::printf("COVERED\n");
            WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        }
        return 0;
    case WM_PAINT: {
        // Nothing is drawn, but the begin and end pair marks the area as painted; without it
        // WM_PAINT would keep coming.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinEndPaint(hps);
        return 0;
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering lets a script reading through a pipe see each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Must come before the frame and the popup menu are created, since both refer to resources by
    // id.
    registerVeltrixResources();
    screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinRegisterClass(hab, "Input probe", probeProc, 0, 0);

    const bool cover = argc == 6 && std::strcmp(argv[1], "--cover") == 0;
    ULONG flags = cover ? FCF_TITLEBAR | FCF_SIZEBORDER | FCF_TASKLIST
                        : FCF_BORDER | FCF_TASKLIST | FCF_ACCELTABLE;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Input probe",
                               cover ? "Cover" : "Input probe", 0, 0, ID_MAIN_WINDOW, &client);
    if (cover) {
        WinSetWindowPos(frame, HWND_TOP, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]), SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    } else {
        // Subclassed before the first placement, so that this move too passes through
        // probeFrameProc.
        framePrevious = WinSubclassWindow(frame, probeFrameProc);
        menu = WinLoadMenu(HWND_OBJECT, 0, ID_POPUP_MENU);
        WinSetWindowPos(frame, HWND_TOP, 300, 300, 160, 40, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // Ticks every 500 ms to the client. The covering window starts no timer, so it does not
        // raise itself in turn.
        WinStartTimer(hab, client, 9, 500);
    }
    std::printf("READY\n");

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
