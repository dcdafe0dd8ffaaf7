// The alarm set-up dialog (template IDD_ALARM): date and time on six spin fields
// that step a working copy of the alarm's time, the recurrence, the text.
#pragma once

#include "platform/pm/pm.h"

// Runs the dialog modally for `owner`; its result is not used.
void AlarmDialog_Open(HWND owner);
MRESULT AlarmDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The year field shows the full year (1996, 2026): years from 2000 on would
// not fit the two digits the stored count since 1900 gives for 1901-1999.
// Stepping stops at these years; the alarm keeps counting from 1900.
constexpr LONG kAlarmFirstYear = 1901;
constexpr LONG kAlarmLastYear = 9999;
