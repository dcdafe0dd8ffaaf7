// The main window's procedure, its frame's subclass and what they keep.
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

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MainFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The exit command: asks first when ConfirmOnExit is on; answers false when
// the user chose to stay.
bool MainWindow_Exit();
