// The mouse pointer over the program's windows. The windows' own pointer is
// the arrow; the program may set another one (the wait pointer while it is
// busy). As on the platform, where the next pointer move brings the
// window's own pointer back, a pointer the program set lasts while it is
// busy: when its queue runs dry and waits for input, the arrow returns.
#pragma once

#include "platform/pm/pm.h"

// System pointers.
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_TEXT = 2; // the text cursor (I-beam)
constexpr LONG SPTR_WAIT = 3;
constexpr LONG SPTR_MOVE = 5;

// The handle of a system pointer; NULLHANDLE for an unknown one or another
// window than HWND_DESKTOP. System pointers are never destroyed, so a copy
// (fCopy) is the pointer itself.
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);

// Shows that pointer (NULLHANDLE hides it) until the queue next waits.
// FALSE for an unknown handle or another window than HWND_DESKTOP.
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptr);

// The pointer shown now.
HPOINTER WinQueryPointer(HWND hwndDesktop);
