// How the user handles the main window: moving it, switching its display,
// opening the popup menu, an immediate sample, and giving the keyboard focus
// straight back.
//
// Like the commands, these live above the main window's library and are
// reached through a table the main window procedure calls; Placement_Install
// fills it at start.
#pragma once

#include "platform/pm/pm.h"

struct PlacementEntries {
    MRESULT (*button1Down)(HWND client, MPARAM mp1, MPARAM mp2) = nullptr;
    void (*button1DblClk)(HWND client) = nullptr;
    MRESULT (*button2Down)(HWND client, MPARAM mp1) = nullptr; // answers 0 when it handled it
    void (*button2DblClk)(HWND client) = nullptr;
    void (*keyChar)(HWND client, MPARAM mp1, MPARAM mp2) = nullptr;
    void (*focusChange)(HWND client, MPARAM mp1, MPARAM mp2) = nullptr;
    void (*deactivate)(HWND client) = nullptr;
};
inline PlacementEntries placementEntries;

void Placement_Install();

// WM_BUTTON1DOWN: drag the window (or only raise it while the menu is open).
MRESULT Placement_OnButton1Down(HWND client, MPARAM mp1, MPARAM mp2);
// WM_BUTTON1DBLCLK: the other display.
void Placement_OnButton1DblClk(HWND client);
// WM_BUTTON2DOWN: the popup menu at the pointer.
MRESULT Placement_OnButton2Down(HWND client, MPARAM mp1);
// WM_BUTTON2DBLCLK: a sample now.
void Placement_OnButton2DblClk(HWND client);
// WM_CHAR: a released key other than Enter and Esc switches the display.
void Placement_OnChar(HWND client, MPARAM mp1, MPARAM mp2);
// WM_FOCUSCHANGE: the focus that arrives any other way is given back.
void Placement_OnFocusChange(HWND client, MPARAM mp1, MPARAM mp2);
// The deactivation request posted by the focus handling.
void Placement_OnDeactivate(HWND client);
