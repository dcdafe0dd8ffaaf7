/*
 * Dispatches messages for the main window's client and its frame. Creating the client passes
 * MainFrameSubclassProc to MainWindow_OnCreate, and both procedures share the mainWindow record. A
 * case that breaks lets the previous or default procedure run afterwards; a case that returns ends
 * the message there, so swapping one for the other changes behaviour.
 */
#include "app/main_window_proc.h"

#include "controller/commands.h"
#include "controller/placement.h"
#include "monitor/display.h"
#include "monitor/font_slots.h"
#include "monitor/log_link.h"
#include "monitor/main_window.h"
#include "monitor/sampler.h"
#include "platform/pm/help.h"
#include "shared/messages.h"

MRESULT MainFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_HITTEST:
        // The cast restores the sign of a 16-bit coordinate: 0xFFF6 is stored as -10, not 65526.
        mainWindow.hitX = static_cast<SHORT>(SHORT1FROMMP(mp1));
        mainWindow.hitY = static_cast<SHORT>(SHORT2FROMMP(mp1));
        break;
    // Passed by reference before the chained call, so the previous procedure sees any adjustment.
    case WM_ADJUSTFRAMEPOS: MainWindow_AdjustFramePos(*PVOIDFROMMP<SWP>(mp1)); break;
    case WM_SYSCOMMAND: Placement_OnFrameSysCommand(SHORT1FROMMP(mp1)); break;
    default: break;
    }
    return mainWindow.previousFrameProc ? mainWindow.previousFrameProc(hwnd, msg, mp1, mp2)
                                        : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: MainWindow_OnCreate(hwnd, MainFrameSubclassProc); break;
    case WM_PAINT: Display_Paint(hwnd); return 0;
    case WM_TIMER:
        // Timers the sampler does not claim fall through to the default procedure.
        if (Sampler_OnTimer(hwnd, SHORT1FROMMP(mp1), mp1, mp2)) return 0;
        break;
    case UM_SAMPLEDETAILS: Sampler_OnDetails(); break;
    case UM_TICKSTART: Sampler_StartLogTick(hwnd, LONGFROMMP(mp1)); break;
    case UM_TICKSTOP: Sampler_StopLogTick(hwnd); break;
    case WM_PRESPARAMCHANGED: FontSlots_PresParamChanged(hwnd, LONGFROMMP(mp1)); break;
    case WM_COMMAND: return Commands_OnCommand(hwnd, mp1, mp2);
    case WM_INITMENU: Commands_OnInitMenu(hwnd, SHORT1FROMMP(mp1)); break;
    case WM_MENUEND: Commands_OnMenuEnd(hwnd, mp1); break;
    case HM_QUERY_KEYS_HELP: return Commands_OnQueryKeysHelp();
    case UM_LOGCLOSED: LogLink_OnClosed(); break;
    case WM_BUTTON1DOWN: return Placement_OnButton1Down(hwnd, mp1, mp2);
    case WM_BUTTON1DBLCLK: Placement_OnButton1DblClk(hwnd); break;
    case WM_BUTTON2DOWN: return Placement_OnButton2Down(hwnd, mp1);
    case WM_CONTEXTMENU: Placement_OnContextMenu(hwnd, mp1); return TRUE;
    case WM_BUTTON2DBLCLK: Placement_OnButton2DblClk(hwnd); break;
    case WM_CHAR: Placement_OnChar(hwnd, mp1, mp2); break;
    case WM_FOCUSCHANGE: Placement_OnFocusChange(hwnd, mp1, mp2); break;
    case UM_DEACTIVATE: Placement_OnDeactivate(hwnd); break;
    // The default procedure then posts WM_QUIT, which ends the loop in Startup_Run.
    case WM_CLOSE: MainWindow_OnClose(hwnd); break;
    // Reached through Startup_Run's WinDestroyWindow, so it finishes before the instance guard is
    // released.
    case WM_DESTROY: MainWindow_OnDestroy(); break;
    case WM_HELP:
        if (MainWindow_OnHelp()) return 0;
        break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
