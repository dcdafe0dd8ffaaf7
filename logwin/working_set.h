// The logging window's working-set collection: the parameters dialog (200),
// Start and Stop, one log line per tick of the main program's timer 11,
// and the Working Set items of both menus, which follow the collection.
#pragma once

#include "platform/pm/pm.h"
#include "reports/working_set_collection.h"

#include <vector>

struct WorkingSetState {
    WsParams params; // set anew each time the module is loaded
    WorkingSetCollection collection;
    // Tick lines left before the next heading; every other writer of the
    // log sets it to 0, so that the next tick repeats the heading.
    int headingCountdown = 0;
    std::vector<WsProcessEntry> processes; // the dialog's list, index for index
};
extern WorkingSetState workingSet;

// The items of a new window with the analysis component: Set parameters only.
void WorkingSet_OnCreate();
// Set parameters (385), Start (386), Stop (387); each is ignored while its
// item is disabled (their keys reach the window all the same).
void WorkingSet_Command(HWND client, USHORT id);
// A tick of timer 11, forwarded by the main program.
void WorkingSet_OnTimer();
// The window goes while collecting: the collection ends without results.
void WorkingSet_OnDestroy();
// Anything else was written into the log.
inline void WorkingSet_LogWritten() {
    workingSet.headingCountdown = 0;
}

MRESULT WsParamsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
