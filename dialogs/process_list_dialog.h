// The process list dialog (template IDD_PROCESS_LIST): the entries of the
// switch list and, for the selected one, the process id and executable
// behind it; Switch to brings its program forward, Kill ends its process
// after a confirmation. Both snapshots are taken as the dialog opens and
// not refreshed while it is open.
#pragma once

#include "platform/pm/pm.h"

// Runs the dialog modally for `owner`; its result is not used.
void ProcessListDialog_Open(HWND owner);
MRESULT ProcessListDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The texts of the boxes it shows.
inline constexpr const char* kKillQuestion = "Are you sure you want to kill this process ?";
inline constexpr const char* kKillRefused =
    "The process was not killed: you are not allowed to end it.";
inline constexpr const char* kKillFailed = "The process was not killed.";
inline constexpr const char* kProcessUnknown =
    "The process of this window is not known, so it cannot be killed.";
