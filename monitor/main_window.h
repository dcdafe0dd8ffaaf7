// The main window's life: what its creation sets up, how its frame stays on
// the screen and snaps into corners, and the orderly end with the settings
// saved. The procedures that dispatch to these live in app/.
#pragma once

#include "platform/pm/pm.h"

struct MainWindowState {
    HAB hab = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND menu = NULLHANDLE; // the popup menu
    HWND help = NULLHANDLE;
    bool helpAvailable = false;
    bool loggingModuleAvailable = false;
    LONG screenCx = 0;
    LONG screenCy = 0;
    PFNWP previousFrameProc = nullptr;
    // The pointer at the frame's last hit test.
    SHORT hitX = 0;
    SHORT hitY = 0;
    // The last size asked for the frame, for corner snapping.
    LONG keptCx = 0;
    LONG keptCy = 0;
    HWND alarmFrame = NULLHANDLE;
    HWND alarmClient = NULLHANDLE;
};

extern MainWindowState mainWindow;

// WM_CREATE of the client: screen, menu, help, settings, alarm, fonts, the
// frame's subclass (prevFrameProc is what it replaced), placement, the swap
// file, the start-up timer and the alarm window. A missing swap file posts
// WM_CLOSE.
void MainWindow_OnCreate(HWND hwnd, PFNWP frameSubclassProc);
// WM_CLOSE: the logging window closes without asking, and the next start
// opens it again when it was open now.
void MainWindow_OnClose(HWND hwnd);
// WM_DESTROY: every setting is saved with the frame's position.
void MainWindow_OnDestroy();
// WM_ADJUSTFRAMEPOS of the frame: keeps it inside the work area of the
// monitor it is (mostly) on and, when asked, in that area's nearest corner.
void MainWindow_AdjustFramePos(SWP& swp);
// The rule itself, for a frame of cx x cy: with `corner`, into the corner
// of the area nearest to it (on equal room the left, the bottom); then
// wholly inside the area; a frame larger than the area keeps its left or
// bottom edge on the area's.
void MainWindow_KeepInArea(SWP& swp, const RECTL& area, LONG cx, LONG cy, bool corner);
// WM_HELP: answers true when there is no help and the user was told so.
bool MainWindow_OnHelp();

// The exit command: asks first when ConfirmOnExit is on; answers false when
// the user chose to stay.
bool MainWindow_Exit();
