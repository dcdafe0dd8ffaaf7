// The main window's two displays: measured, sized to their content and
// drawn at every WM_PAINT.
#pragma once

#include "monitor/font_slots.h"
#include "platform/pm/pm.h"

constexpr int kDriveColumns = 6; // letter, free, size, percentage, file system, label

struct LayoutState {
    LONG width = 0;
    LONG height = 0;
    LONG titleWidth = 0;
    LONG columnWidth[kDriveColumns] = {};
    LONG alternateWidth = 0;
    LONG appliedWidth = 0;
    LONG appliedHeight = 0;
    LONG firstLineBaseline = 0;
    LONG driveAreaHeight = 0;
    // One more than the sample whose first line already lost its trailing
    // blank; 0 before any was dropped.
    unsigned long blankDroppedAtSample = 0;
};

extern LayoutState layoutState;
// Set while the main window has the keyboard focus.
extern bool hasFocus;
// Set while the popup menu is shown.
extern LONG MenuOpen;

// WM_PAINT of the main window.
void Display_Paint(HWND hwnd);
// Makes the window fit its current first line again.
void Display_ResetAlternateWidth();
// Where the last paint put the lines and columns.
DropLayout Display_DropLayout();
