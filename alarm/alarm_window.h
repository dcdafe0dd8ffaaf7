// The alarm window: hidden until the alarm rings.
#pragma once

#include "platform/pm/pm.h"

MRESULT AlarmWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
