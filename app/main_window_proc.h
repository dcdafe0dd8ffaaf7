// The main window's procedure and its frame's subclass: one switch each,
// every case a call into the room that owns the behaviour.
#pragma once

#include "platform/pm/pm.h"

MRESULT VeltrixWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MainFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
