// The main window's commands: every popup menu item and accelerator, the
// check marks and disabled items that mirror the settings, the sampling
// timer held back while the options are browsed, and the main window's side
// of the logging window's coming and going.
#pragma once

#include "platform/pm/pm.h"

// Focus state shared with the mouse and focus handling.
// One-shot: the next focus gain of the main window is not given back.
inline BOOL fIgnoreFocus = FALSE;
// The product information dialog opened from the menu is running; the focus
// changes it causes are not given back.
inline BOOL fInfoDialogOpen = FALSE;

// The three steps of a WM_COMMAND: bring the display's layout up to date,
// carry out the command, then consolidate the settings and refresh every
// menu state (skipped when the exit is answered No). Answers 0.
MRESULT Commands_OnCommand(HWND client, MPARAM mp1, MPARAM mp2);
// Refreshes the states of the submenu that opens; opening "~Options" stops
// the sampling timer until the menu closes.
void Commands_OnInitMenu(HWND client, USHORT submenuId);
// The popup menu closed (low word of mp1 FID_MENU): the sampling timer runs
// again with the current interval and one sample is taken at once.
void Commands_OnMenuEnd(HWND client, MPARAM mp1);
// The keys-help panel.
MRESULT Commands_OnQueryKeysHelp();
// Every check mark and disabled item of the menu, from the settings.
void Commands_RefreshMenuStates();
// "~Minimize" in the maximized display, "~Maximize" in the minimized one.
void Commands_SetMaximizeText();
