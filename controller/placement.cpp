/*
 * Turns the main window's mouse, key and focus messages into raising, dragging, switching the
 * display form, opening the popup menu and giving the focus back. MenuOpen gates the button
 * handlers: while it is set they only raise the frame. Handlers that make the window active
 * themselves set fIgnoreFocus first, and the focus handler uses it up on the next gain. Other
 * input is routed by posting the matching button message, so one handler holds each action.
 */
#include "controller/placement.h"

#include "controller/commands.h"
#include "monitor/display.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/gpi.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "resources/veltrix_ids.h"
#include "settings/settings.h"
#include "shared/messages.h"

#include <cstdlib>

namespace {

constexpr ULONG kDesktopContainerClass = 37;
constexpr USHORT kDesktopContainerId = 100;

// SWP_ZORDER alone is passed, so the zero position and size are ignored and the window is not
// activated.
void raiseFrame() {
    WinSetWindowPos(mainWindow.frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

// The logging window comes along when the main window is handled.
void raiseLogWindow() {
    LogLink_Raise();
}

// Closing the menu restarts the sampling timer with one sample at once.
void endMenu(HWND client) {
    WinSendMsg(client, WM_MENUEND, MPFROMSHORT(FID_MENU), MPFROMHWND(mainWindow.menu));
}

// Runs the system's tracking loop and returns when the drag ends. The maximum size is the current
// size, since only the position may change. A frame at (100, 50) of 200 by 20 starts as the
// rectangle 100, 50, 300, 70. A cancelled drag returns false and leaves the window where it was.
void trackMove() {
    SWP now;
    WinQueryWindowPos(mainWindow.frame, &now);
    TRACKINFO track{};
    track.cxBorder = track.cyBorder = 1;
    track.cxGrid = track.cyGrid = 1;
    track.cxKeyboard = track.cyKeyboard = 8;
    track.rclTrack = RECTL{now.x, now.y, now.x + now.cx, now.y + now.cy};
    WinQueryWindowRect(HWND_DESKTOP, &track.rclBoundary);
    track.ptlMinTrackSize = POINTL{0, 0};
    track.ptlMaxTrackSize = POINTL{now.cx, now.cy};
    track.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
    if (WinTrackRect(HWND_DESKTOP, NULLHANDLE, &track))
        WinSetWindowPos(mainWindow.frame, NULLHANDLE, track.rclTrack.xLeft, track.rclTrack.yBottom,
                        0, 0, SWP_MOVE);
}

// The desktop's own icon view gives the focus away as a matter of course.
bool isDesktopContainer(HWND hwnd) {
    char name[32] = "";
    WinQueryClassName(hwnd, sizeof name, name);
    // A predefined class reports its name as '#' and a number, so "#37" passes here; the window id
    // must match as well.
    return name[0] == '#' && static_cast<ULONG>(std::atoi(name + 1)) == kDesktopContainerClass &&
           WinQueryWindowUShort(hwnd, QWS_ID) == kDesktopContainerId;
}

} // namespace

MRESULT Placement_OnButton1Down(HWND client, MPARAM mp1, MPARAM mp2) {
    if (MenuOpen) {
        raiseFrame();
    } else {
        fIgnoreFocus = TRUE;
        raiseLogWindow();
        trackMove();
    }
    return WinDefWindowProc(client, WM_BUTTON1DOWN, mp1, mp2);
}

void Placement_OnButton1DblClk(HWND client) {
    if (MenuOpen) {
        raiseFrame();
        return;
    }
    if (sampleState.started) {
        endMenu(client);
        fIgnoreFocus = TRUE;
        StartMaximized = !StartMaximized;
        // Makes the sample posted below repaint, which then shows the form just chosen.
        sampleState.drivesChanged = 1;
        WinPostMsg(client, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
    }
    raiseLogWindow();
}

MRESULT Placement_OnButton2Down(HWND client, MPARAM mp1) {
    if (MenuOpen || gLogWinParams.hwndProductInfo != NULLHANDLE) {
        raiseFrame();
        return 0;
    }
    if (!sampleState.started) return 0;
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_CLOSE_MENUS), 0);
    endMenu(client);
    fIgnoreFocus = TRUE;
    WinSetActiveWindow(HWND_DESKTOP, mainWindow.frame);
    // The cast to SHORT keeps the sign: 0xFFFB becomes -5, not 65531.
    const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    // Must follow endMenu, whose menu-end handling clears this flag.
    MenuOpen = 1;
    Commands_SetMaximizeText();
    WinPopupMenu(mainWindow.frame, mainWindow.frame, mainWindow.menu, x, y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
    return 0;
}

void Placement_OnContextMenu(HWND client, MPARAM mp1) {
    WinPostMsg(client, WM_BUTTON2DOWN, mp1, 0);
}

void Placement_OnButton2DblClk(HWND client) {
    if (MenuOpen) {
        raiseFrame();
        return;
    }
    if (sampleState.started) {
        endMenu(client);
        WinStopTimer(mainWindow.hab, client, TIMER_SAMPLE);
        WinStartTimer(mainWindow.hab, client, TIMER_SAMPLE, RefreshTime);
        WinPostMsg(client, WM_TIMER, MPFROMLONG(TIMER_SAMPLE), 0);
    }
    raiseLogWindow();
}

void Placement_OnChar(HWND client, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    // Acting on the release alone makes a held, repeating key count once.
    if (!(flags & KC_KEYUP)) return;
    const UCHAR character = static_cast<UCHAR>(SHORT1FROMMP(mp2) & 0xFF);
    if ((flags & KC_SCANCODE) && (character == 27 || character == 13 || character == 0)) return;
    WinPostMsg(client, WM_BUTTON1DBLCLK, 0, 0);
}

// Handles both gain and loss, and repaints for either. A gain not excused by a flag or by the
// desktop's icon view posts UM_DEACTIVATE, so the focus is given back only after this change has
// been handled.
void Placement_OnFocusChange(HWND client, MPARAM mp1, MPARAM mp2) {
    hasFocus = SHORT1FROMMP(mp2) != 0;
    if (hasFocus) {
        if (fIgnoreFocus || fInfoDialogOpen) {
            fIgnoreFocus = FALSE;
        } else if (!isDesktopContainer(HWNDFROMMP(mp1))) {
            // Posted to the client itself: our frames pass no private messages on.
            WinPostMsg(mainWindow.client, UM_DEACTIVATE, 0, 0);
        }
    }
    WinInvalidateRect(client, nullptr, FALSE);
}

void Placement_OnDeactivate(HWND) {
    if (sampleState.started)
        WinSetWindowPos(mainWindow.frame, NULLHANDLE, 0, 0, 0, 0, SWP_DEACTIVATE);
}

// The posted zero coordinates open the menu at the frame's lower left corner.
void Placement_OnFrameSysCommand(USHORT command) {
    // The frame's system commands stand for the menu, except those of help.
    if (command != SC_HELPKEYS && command != SC_HELPINDEX && command != SC_HELPEXTENDED)
        WinPostMsg(mainWindow.client, WM_BUTTON2DOWN, 0, 0);
}
