// The main window's procedure.
#pragma once

#include "platform/pm/pm.h"

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
