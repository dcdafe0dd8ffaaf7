// How the user handles the main window: moving it, switching its display,
// opening the popup menu, an immediate sample, and giving the keyboard focus
// straight back.
#pragma once

#include "platform/pm/pm.h"

// WM_BUTTON1DOWN: drag the window (or only raise it while the menu is open).
MRESULT Placement_OnButton1Down(HWND client, MPARAM mp1, MPARAM mp2);
// WM_BUTTON1DBLCLK: the other display.
void Placement_OnButton1DblClk(HWND client);
// WM_BUTTON2DOWN: the popup menu at the pointer.
MRESULT Placement_OnButton2Down(HWND client, MPARAM mp1);
// WM_CONTEXTMENU (Shift+F10, the Menu key): the popup menu at the window's
// lower left corner, the way a right click opens it.
void Placement_OnContextMenu(HWND client, MPARAM mp1);
// WM_BUTTON2DBLCLK: a sample now.
void Placement_OnButton2DblClk(HWND client);
// WM_CHAR: a released key other than Enter and Esc switches the display.
void Placement_OnChar(HWND client, MPARAM mp1, MPARAM mp2);
// WM_FOCUSCHANGE: the focus that arrives any other way is given back.
void Placement_OnFocusChange(HWND client, MPARAM mp1, MPARAM mp2);
// The deactivation request posted by the focus handling.
void Placement_OnDeactivate(HWND client);
// WM_SYSCOMMAND of the main frame: the system commands open the popup menu
// (the help commands go on to the help manager).
void Placement_OnFrameSysCommand(USHORT command);
