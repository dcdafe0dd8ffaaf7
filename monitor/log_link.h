// The main program's side of the logging window: loading the logging module
// when its window is wanted, handing it the shared record, and freeing it
// once the window is gone. The flag LoggingWindow follows what happens here.
#pragma once

#include "platform/pm/pm.h"

// Loads "VELTLOG", fills the record's handles, callbacks (the formatters
// and the product information dialog) and version text and calls the
// module's CreateWin. Answers whether the logging window is
// to be considered open: false, silently, when the module or its entry
// point is missing.
bool OpenLogWindow(HWND hwndMain, HWND hwndHelp);

// The logging window's frame, or 0 when none exists.
HWND LogLink_Frame();
// Restores the logging window and brings it to the front.
void LogLink_Show();
// Raises the logging window with the main window, without activating it.
void LogLink_Raise();
// UM_LOGCLOSED: keeps whether the window was minimized, destroys it, frees
// the module and clears LoggingWindow. Harmless when none is open.
void LogLink_OnClosed();
