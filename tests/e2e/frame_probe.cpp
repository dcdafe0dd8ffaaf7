// A small standard window for the end-to-end frame script: title bar,
// system menu, menu bar, sizing border, buttons, both scroll bars, icon and
// keys, reporting what it hears on standard output, one line each.
//
//   frame_probe    a 400 x 300 frame at (100, 100) of the screen (y up)
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"
#include "platform/pm/resources.h"
#include "platform/pm/scrollbar.h"

#include <cstdio>

namespace {

constexpr ULONG kId = 100;
constexpr USHORT kOptions = 113, kExtrema = 106, kAuto = 109;

HWND frame = 0, client = 0;
PFNWP framePrevious = nullptr;

// Where the vertical bar's lower arrow is, in the window's own
// coordinates as the desktop has them (y down, the title bar not counted).
void reportBar() {
    SWP f, bar;
    WinQueryWindowPos(frame, &f);
    WinQueryWindowPos(WinWindowFromID(frame, FID_VERTSCROLL), &bar);
    std::printf("VBAR %d %d\n", bar.x + bar.cx / 2, (f.cy - 20) - (bar.y + 4));
}

MRESULT probeFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SYSCOMMAND) std::printf("SYSCOMMAND %u\n", SHORT1FROMMP(mp1));
    return framePrevious(hwnd, msg, mp1, mp2);
}

MRESULT probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITMENU: std::printf("INITMENU %u\n", SHORT1FROMMP(mp1)); break;
    case WM_MENUEND: std::printf("MENUEND %u\n", SHORT1FROMMP(mp1)); break;
    case WM_COMMAND: {
        const USHORT id = SHORT1FROMMP(mp1);
        std::printf("COMMAND %u %u\n", id, SHORT1FROMMP(mp2));
        const HWND menu = WinWindowFromID(frame, FID_MENU);
        const bool on = WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                   MPFROMSHORT(MIA_CHECKED)) != 0;
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, on ? 0 : MIA_CHECKED));
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const HWND bar = WinWindowFromID(frame, SHORT1FROMMP(mp1));
        std::printf("%s %d %u\n", msg == WM_VSCROLL ? "VSCROLL" : "HSCROLL",
                    static_cast<SHORT>(SHORT1FROMMP(mp2)), SHORT2FROMMP(mp2));
        // A line at a time, as the logging window scrolls.
        const auto pos = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)));
        if (SHORT2FROMMP(mp2) == SB_LINEDOWN) WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(pos + 1), 0);
        return 0;
    }
    case WM_SIZE: std::printf("SIZE %u %u\n", SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); break;
    case WM_PAINT: {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        WinFillRect(hps, &area, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    using platform::pm::MenuTemplateItem;
    platform::pm::registerMenu(0, kId,
                               {{{kOptions,
                                  MIS_TEXT | MIS_SUBMENU,
                                  0,
                                  "~Options",
                                  {{kExtrema, MIS_TEXT, 0, "S~how Extrema\tF2", {}},
                                   {kAuto, MIS_TEXT, MIA_CHECKED, "~Auto Scroll\tF8", {}}}}}});
    platform::pm::registerAccelTable(0, kId, {{{AF_VIRTUALKEY, VK_F2, kExtrema}}});
    platform::pm::registerIcon(0, kId,
                               platform::pm::iconFromRows({"bbbb", "b..b", "b..b", "bbbb"},
                                                          {{'b', 0x0000C0}, {'.', 0xFFFFFF}}));
    WinRegisterClass(hab, "Frame probe", probeProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX |
                  FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_ICON | FCF_ACCELTABLE | FCF_TASKLIST;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Frame probe", "Frame probe", 0, 0, kId,
                               &client);
    framePrevious = WinSubclassWindow(frame, probeFrameProc);
    const HWND vbar = WinWindowFromID(frame, FID_VERTSCROLL);
    WinSendMsg(vbar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 50));
    WinSendMsg(vbar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 60), 0);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    reportBar();
    // A second frame started minimized, as the logging window starts when it
    // was left so: it must not take the activation.
    ULONG other = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
    HWND otherClient = NULLHANDLE;
    const HWND minimized = WinCreateStdWindow(HWND_DESKTOP, 0, &other, "Frame probe",
                                              "Minimized probe", 0, 0, 0, &otherClient);
    SWP place;
    WinQueryTaskSizePos(hab, 0, &place);
    WinSetWindowPos(minimized, HWND_TOP, place.x, place.y, place.cx, place.cy,
                    SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_DEACTIVATE | SWP_MINIMIZE);
    std::printf("READY\n");

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    std::printf("QUIT\n");
    WinDestroyWindow(minimized);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
